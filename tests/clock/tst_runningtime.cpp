#include "manualclock.h"
#include "runcontrol.h"
#include "runningtime.h"

#include <QTest>

#include <functional>

// The tick with the running time, against today's rule of one refresh per
// tick, on a model of the one-second timer and a clock moved by hand.
class TestRunningTime : public QObject
{
    Q_OBJECT

private slots:
    void onTimeTicksGiveTodaysRefreshes_data();
    void onTimeTicksGiveTodaysRefreshes();
    void stallEndsOnTheLaterSecond_data();
    void stallEndsOnTheLaterSecond();
    void stopAndContinueAroundAStall_data();
    void stopAndContinueAroundAStall();
    void catchUpOfManyHoursEndsAsTheWholeWould();
};

namespace {

constexpr qint64 Second = 1000;

enum class Jitter {
    None,
    Random,          // anywhere within ±5 ms
    RandomAfterFirst, // the first tick after a press on time, the others as Random
    Alternating,     // +5, -5, +5, ... by the timer's own count
    LateAfterPress,  // the first tick after a press 5 ms late, every other 5 ms early
    EarlyAfterPress, // the first tick after a press 5 ms early, every other 5 ms late
};

QString colourName(BgrColour c)
{
    return c == Green ? QStringLiteral("green") : c == Yellow ? QStringLiteral("yellow")
        : c == Red ? QStringLiteral("red") : QString::number(c, 16);
}

QString bannerCode(const BannerVisibility &b)
{
    return QString(b.talk ? 'T' : '-') + (b.discussion ? 'D' : '-') + (b.over ? 'O' : '-');
}

// What the window shows after the refreshes it was given, as Form1 applies
// them.
struct Shown
{
    QString text = QStringLiteral("00:00");
    BgrColour colour = Green;
    BannerVisibility banners{true, false, false};
    QString overCaption = QStringLiteral("時間超過");

    void apply(const Refresh &r)
    {
        text = r.text;
        colour = r.colour;
        if (r.banners)
            banners = *r.banners;
        if (r.overCaption)
            overCaption = *r.overCaption;
    }
    QString line() const
    {
        return text + QLatin1Char(' ') + colourName(colour) + QLatin1Char(' ') + bannerCode(banners)
            + QLatin1Char(' ') + overCaption;
    }
};

QString ringsText(const QList<int> &bells)
{
    QStringList parts;
    for (const int b : bells)
        parts << QString::number(b);
    return bells.isEmpty() ? QString() : QStringLiteral(" rings ") + parts.join(QLatin1Char(','));
}

TimerState startupState()
{
    TimerState s;
    setStartupValues(s);
    s.timesum = Int16(s.time1 + s.time2); // as start-up forms it: the total end is 10:00
    s.countdown = 0;                      // elapsed time: the text is the count
    return s;
}

// One side of a run: the state, the buttons and what the window shows.
struct Side
{
    TimerState state = startupState();
    RunPanel panel;
    Shown shown;

    QString show(const CatchUp &c)
    {
        for (const Refresh &r : c.refreshes)
            shown.apply(r);
        return c.refreshes.isEmpty() ? QString() : shown.line() + ringsText(c.bells);
    }
    Press press(int button)
    {
        const Press p = button == 1 ? ::Command1_Click(state, panel) : ::Command3_Click(state, panel);
        if (p == Press::ActedRedraw) {
            const Refresh r = refresh(state);
            shown.apply(r);
        }
        return p;
    }
};

// What the timed side drew at a tick or at a Stop, and showed after it.
struct Drawn
{
    qint64 at;
    bool stop;
    CatchUp timed;
    QString shown;
};

// Runs one script of presses and stalls twice at once: with today's tick
// rule and with the running time, on the same ticks of the same timer.
//
// The timer is due every second from start-up and fires within a few ms of
// that; a timeout held up by a stall fires once when the stall ends, and
// the next is due a second after that, as Qt runs a precise timer. A press
// at the very end of a stall is handled before the late tick.
class Run
{
public:
    explicit Run(Jitter jitter) : m_jitter(jitter) {}

    // Tokens: "1@ms" Start/Reset, "3@ms" Stop/Continue, "stall@ms+length".
    void play(const QString &script, qint64 until)
    {
        for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList at = token.split(QLatin1Char('@'));
            if (at[0] == QLatin1String("stall")) {
                const QStringList span = at[1].split(QLatin1Char('+'));
                ticksBefore(span[0].toLongLong());
                m_stallEnd = span[0].toLongLong() + span[1].toLongLong();
            } else {
                const qint64 ms = at[1].toLongLong();
                ticksBefore(ms);
                press(at[0].toInt(), ms);
            }
        }
        ticksBefore(until);
    }

    QStringList todayLog, timedLog;
    QList<Drawn> drawn; // every tick, and every Stop, in order
    Side today, timed;

private:
    qint64 nextFire() const
    {
        const qint64 j = jitterMs();
        return std::max(m_due + j, m_stallEnd);
    }
    qint64 jitterMs() const
    {
        switch (m_jitter) {
        case Jitter::None:
            return 0;
        case Jitter::Random:
            return qint64((quint32(m_fired) * 2654435761u) >> 24) % 11 - 5;
        case Jitter::RandomAfterFirst:
            return m_firstAfterPress ? 0 : qint64((quint32(m_fired) * 2654435761u) >> 24) % 11 - 5;
        case Jitter::Alternating:
            return m_fired % 2 ? -5 : 5;
        case Jitter::LateAfterPress:
            return m_firstAfterPress ? 5 : -5;
        case Jitter::EarlyAfterPress:
            return m_firstAfterPress ? -5 : 5;
        }
        return 0;
    }
    void ticksBefore(qint64 ms)
    {
        while (nextFire() < ms)
            tick(nextFire());
    }
    void tick(qint64 at)
    {
        m_clock.setMs(at);
        const std::optional<Refresh> r = ::tick(today.state);
        todayLog << (r ? today.show(CatchUp{{*r}, r->bell ? QList<int>{r->bell} : QList<int>{}}) : QString());
        const CatchUp c = timedTick(timed.state, m_running);
        timedLog << timed.show(c);
        drawn.append({at, false, c, timed.shown.line()});
        ++m_fired;
        m_firstAfterPress = false;
        m_due += Second;
        if (m_due < at)
            m_due = at + Second;
    }
    void press(int button, qint64 at)
    {
        m_clock.setMs(at);
        today.press(button);
        QString drawnAtStop;
        if (button == 3) {
            const CatchUp c = missedBeforeStop(timed.state, m_running);
            drawnAtStop = timed.show(c);
            drawn.append({at, true, c, timed.shown.line()});
        }
        const Int16 swBefore = timed.state.sw;
        timed.press(button);
        if (swBefore != 1 && timed.state.sw == 1)
            m_running.start();
        const QString name = QStringLiteral("press %1 at %2 ms: ").arg(button).arg(at);
        todayLog << name + today.shown.line();
        timedLog << name + drawnAtStop + timed.shown.line();
        m_firstAfterPress = true;
    }

    Jitter m_jitter;
    ManualClock m_clock;
    RunningTime m_running{m_clock};
    qint64 m_due = Second;
    qint64 m_stallEnd = 0;
    int m_fired = 0;
    bool m_firstAfterPress = false;
};

// The count of a refresh, from its elapsed-time text.
int countOf(const Refresh &r)
{
    const QStringList mmss = r.text.split(QLatin1Char(':'));
    return mmss[0].toInt() * 60 + mmss[1].toInt();
}

// Today's rule drawing the counts 0 to `count` from Start: what the window
// shows then, and the bells of the counts after `from`, each once, in the
// order of its latest cue.
QPair<QString, QList<int>> onTime(int from, int count)
{
    Side s;
    s.press(1);
    QList<int> bells;
    for (int c = 0; c <= count; ++c) {
        const Refresh r = *tick(s.state);
        s.shown.apply(r);
        if (c > from && r.bell) {
            bells.removeAll(r.bell);
            bells.append(r.bell);
        }
    }
    return {s.shown.line(), bells};
}

} // namespace

Q_DECLARE_METATYPE(Jitter)

void TestRunningTime::onTimeTicksGiveTodaysRefreshes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("until");

    // The timer is due at every whole second; presses land at every phase.
    QTest::newRow("Start just after a tick, run past the total end") << "1@2006" << qint64(700000);
    QTest::newRow("Start just before a tick") << "1@1994" << qint64(700000);
    QTest::newRow("Start mid-second, run past the hour") << "1@1500" << qint64(3700000);
    QTest::newRow("Stop and Continue mid-second, each at its own phase")
        << "1@500 3@300400 3@305900 3@500007 3@600993" << qint64(800000);
    QTest::newRow("Stop just before the tick of the talk end, Continue")
        << "1@500 3@480994 3@490000" << qint64(700000);
    QTest::newRow("Stop just after a tick, Continue just before one")
        << "1@500 3@100006 3@120995" << qint64(700000);
    QTest::newRow("Reset and a new run") << "1@10 3@200500 1@201000 1@202200" << qint64(900000);
    QTest::newRow("presses while running and in Ready do nothing")
        << "3@700 1@900 1@5500 3@6300 1@6400" << qint64(20000);
}

void TestRunningTime::onTimeTicksGiveTodaysRefreshes()
{
    QFETCH(QString, script);
    QFETCH(qint64, until);

    for (const Jitter jitter : {Jitter::None, Jitter::Random, Jitter::Alternating,
                                Jitter::LateAfterPress, Jitter::EarlyAfterPress}) {
        Run run(jitter);
        run.play(script, until);
        QCOMPARE(run.timedLog, run.todayLog);
        for (const Drawn &d : run.drawn)
            QVERIFY(d.timed.refreshes.size() <= (d.stop ? 0 : 1));
    }
}

void TestRunningTime::stallEndsOnTheLaterSecond_data()
{
    QTest::addColumn<int>("lastBefore"); // the last count drawn before the stall
    QTest::addColumn<qint64>("stallMs");
    QTest::addColumn<qint64>("endsMs"); // where in a second of the timer the stall ends

    const struct { const char *phase; int lastBefore; } phases[] = {
        {"in the talk", 100},
        {"across the warning", 418},
        {"in the discussion", 530},
        {"across the total end", 598},
        {"past the total end", 605},
        {"across the hour", 3598},
    };
    const struct { const char *name; qint64 ms; } stalls[] = {
        {"3 s", 3000}, {"65 s", 65000}, {"10 min", 600000}};
    for (const auto &p : phases) {
        for (const auto &s : stalls) {
            // 998 ms: the late tick comes 2 ms before a second is due, and
            // the ticks after it keep that phase, within their jitter.
            for (const qint64 ends : {300, 800, 998})
                QTest::addRow("%s stall %s, ending %d ms into a second", s.name, p.phase, int(ends))
                    << p.lastBefore << s.ms << ends;
        }
    }
}

// Start 500 ms after a tick, so count c is drawn at (c + 1) s; the stall
// begins 300 ms after the tick of lastBefore.
void TestRunningTime::stallEndsOnTheLaterSecond()
{
    QFETCH(int, lastBefore);
    QFETCH(qint64, stallMs);
    QFETCH(qint64, endsMs);

    const qint64 stallStart = (lastBefore + 1) * Second + 300;
    const qint64 stallEnd = stallStart + stallMs + endsMs - 300;
    Run run(Jitter::RandomAfterFirst);
    run.play(QStringLiteral("1@500 stall@%1+%2").arg(stallStart).arg(stallEnd - stallStart), stallEnd + 20 * Second);

    qsizetype i = 0;
    while (run.drawn[i].at < stallEnd)
        ++i;
    const CatchUp &late = run.drawn[i].timed;
    // The count of the whole seconds since the first tick is on show, as a
    // run without the stall shows it, or the next one when it is due within
    // the timer's accuracy.
    const int expected = int((stallEnd - Second + 20) / Second);
    QCOMPARE(late.refreshes.size(), qsizetype(expected - lastBefore));
    QCOMPARE(countOf(late.refreshes.last()), expected);
    const auto [shown, bells] = onTime(lastBefore, expected);
    QCOMPARE(run.drawn[i].shown, shown);
    QCOMPARE(late.bells, bells);
    for (const int bell : {1, 2, 3})
        QVERIFY(late.bells.count(bell) <= 1);

    // After it, one second a tick again.
    for (qsizetype k = i + 1; k < run.drawn.size(); ++k) {
        QCOMPARE(run.drawn[k].timed.refreshes.size(), qsizetype(1));
        QCOMPARE(countOf(run.drawn[k].timed.refreshes.first()), expected + int(k - i));
    }
}

void TestRunningTime::stopAndContinueAroundAStall_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("continueAt");
    QTest::addColumn<int>("shownAtStop"); // -1: Stop draws nothing
    QTest::addColumn<int>("firstAfter");  // the first count drawn after Continue

    // Start at 500 ms: count c is due at (c + 1) s.
    QTest::newRow("Stop right after a stall, before the late tick: counts up to the press")
        << "1@500 stall@100300+5000 3@105300 3@110700" << qint64(110700) << 104 << 105;
    QTest::newRow("Stop after the late tick: nothing more to draw")
        << "1@500 stall@100300+5000 3@105400 3@110700" << qint64(110700) << -1 << 105;
    QTest::newRow("stall while paused: Continue goes on from the count shown")
        << "1@500 3@100500 stall@101000+60000 3@161200" << qint64(161200) << -1 << 100;
    QTest::newRow("stall right after Continue, before its first tick")
        << "1@500 3@100500 3@101200 stall@101500+5000" << qint64(101200) << -1 << 100;
    QTest::newRow("stall between Start and its first tick")
        << "1@500 stall@700+5000 3@9200 3@9300" << qint64(9300) << -1 << 8;
    QTest::newRow("Stop in a stall between Start and its first tick")
        << "1@500 stall@700+5000 3@5700 3@9300" << qint64(9300) << 4 << 5;
}

// Every second is shown once, in order, from Start to the end: the seconds
// of a stall are caught up, those of a pause are not counted.
void TestRunningTime::stopAndContinueAroundAStall()
{
    QFETCH(QString, script);
    QFETCH(qint64, continueAt);
    QFETCH(int, shownAtStop);
    QFETCH(int, firstAfter);

    Run run(Jitter::Random);
    run.play(script, continueAt + 20 * Second);
    int expected = 0;
    int stops = 0;
    int afterContinue = -1;
    for (const Drawn &d : run.drawn) {
        for (const Refresh &r : d.timed.refreshes)
            QCOMPARE(countOf(r), expected++);
        if (d.stop && stops++ == 0)
            QCOMPARE(d.timed.refreshes.isEmpty() ? -1 : countOf(d.timed.refreshes.last()), shownAtStop);
        if (afterContinue < 0 && d.at >= continueAt && !d.timed.refreshes.isEmpty())
            afterContinue = countOf(d.timed.refreshes.first());
    }
    QCOMPARE(afterContinue, firstAfter);
    QVERIFY(expected > firstAfter + 10);
}

// A machine suspended for hours or days with the clock running: of the
// seconds before the last hour only those with a cue are drawn, and past the
// largest count it is drawn once; the catch-up ends where drawing every
// second would, with the same bells in the same order.
void TestRunningTime::catchUpOfManyHoursEndsAsTheWholeWould()
{
    for (const qint64 seconds : {qint64(3601), qint64(7322), qint64(36000 + 59), qint64(3 * 86400 + 1)}) {
        for (const int from : {0, 419, 3599, 32000}) {
            TimerState whole = startupState();
            whole.sw = 1;
            whole.t = Int16(from);
            TimerState quick = whole;
            Shown wholeShown;
            QList<int> wholeBells;
            for (qint64 i = 0; i < seconds; ++i) {
                const Refresh r = *tick(whole);
                wholeShown.apply(r);
                if (r.bell) {
                    wholeBells.removeAll(r.bell);
                    wholeBells.append(r.bell);
                }
            }
            const CatchUp c = catchUp(quick, seconds);
            Shown quickShown;
            for (const Refresh &r : c.refreshes)
                quickShown.apply(r);
            QVERIFY(c.refreshes.size() <= 3600 + MaxCount / 60 + 1);
            QCOMPARE(quickShown.line(), wholeShown.line());
            QCOMPARE(c.bells, wholeBells);
            QCOMPARE(int(quick.t), int(whole.t));
        }
    }
}

QTEST_APPLESS_MAIN(TestRunningTime)
#include "tst_runningtime.moc"
