/*
 * Checks what the clock shows and rings at a given second, and how the tick moves from one second
 * to the next. cues() puts a count into a TimerState and looks at a single refresh(), which leaves
 * the count alone; the run tests call tick(), which draws the current count and then advances it.
 * durations() builds the state for both, and the expected bells follow from the talk end, the
 * total end and the warning time before the talk end.
 */
#include "refresh.h"

#include <QTest>

// Lets a BgrColour travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(BgrColour)

class TestRefresh : public QObject
{
    Q_OBJECT

private slots:
    void cues_data();
    void cues();
    void runFromStartRingsEveryBell_data();
    void runFromStartRingsEveryBell();
    void everyAcceptedDurationMeetsItsBells();
    void tickAdvancesOnlyWhileRunning();
};

namespace {

// Builds a stopped or running clock's starting state: the start-up values go in first so that the
// durations set after them stand. countdown is 0, so the expected texts are simply the count as
// elapsed time.
TimerState durations(int time1, int time2, int time3)
{
    TimerState s;
    setStartupValues(s);
    s.time1 = Int16(time1);
    s.time2 = Int16(time2);
    s.time3 = Int16(time3);
    s.timesum = Int16(time1 + time2);
    s.countdown = 0;
    return s;
}

// Banners as three letters in the order talk, discussion, over: "T--" shows
// the talk banner only; an empty string means the refresh leaves them alone.
QString bannerCode(const std::optional<BannerVisibility> &b)
{
    if (!b)
        return {};
    // The QString around the first letter makes the + signs join strings; two bare chars would be
    // added as integers.
    return QString(b->talk ? 'T' : '-') + (b->discussion ? 'D' : '-') + (b->over ? 'O' : '-');
}

} // namespace

void TestRefresh::cues_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("time3");
    QTest::addColumn<int>("count");
    QTest::addColumn<BgrColour>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bell");
    QTest::addColumn<QString>("banners");
    QTest::addColumn<QString>("overCaption"); // empty: caption untouched

    auto row = [](const char *name, int t1, int t2, int t3, int c, BgrColour colour,
                  const char *text, int bell, const char *banners, const char *caption) {
        QTest::newRow(name) << t1 << t2 << t3 << c << colour << QString::fromUtf8(text) << bell
                            << QString::fromUtf8(banners) << QString::fromUtf8(caption);
    };
    row("count 0 shows the talk banner", 8, 2, 1, 0, Green, "00:00", 0, "T--", "");
    row("ordinary second: nothing", 8, 2, 1, 1, Green, "00:01", 0, "", "");
    // The warning is time3 minutes before the talk end: (8 - 1) * 60 = 420.
    row("warning second rings bell 1, banners alone", 8, 2, 1, 420, Green, "07:00", 1, "", "");
    row("last talk second is green", 8, 2, 1, 479, Green, "07:59", 0, "", "");
    row("talk end: yellow, bell 2, discussion banner", 8, 2, 1, 480, Yellow, "08:00", 2, "-D-", "");
    row("last discussion second is yellow", 8, 2, 1, 599, Yellow, "09:59", 0, "", "");
    row("total end: red, bell 3, time-over banner with its own text", 8, 2, 1, 600, Red, "10:00", 3, "--O", "時間超過");
    row("59 past the total end: nothing", 8, 2, 1, 659, Red, "10:59", 0, "", "");
    // A full minute past the total end rings again and changes the caption, but the banner is
    // already up and is left alone: (660 - 600) / 60 = 1 minute over.
    row("60 past: bell 3 and 1 minute over", 8, 2, 1, 660, Red, "11:00", 3, "", " 1分超過");
    row("61 past: nothing", 8, 2, 1, 661, Red, "11:01", 0, "", "");
    row("120 past: 2 minutes over", 8, 2, 1, 720, Red, "12:00", 3, "", " 2分超過");
    row("ten minutes over", 8, 2, 1, 1200, Red, "20:00", 3, "", " 10分超過");
    // With time3 at 0 the warning would fall on the talk end itself, and bell 2 is the one that
    // counts there.
    row("no warning: only bell 2 at the talk end", 8, 2, 0, 480, Yellow, "08:00", 2, "-D-", "");
    // (1 - 1) * 60 = 0, so the warning meets the very first count. Bell 1 then takes the place of
    // the talk banner that count 0 otherwise brings.
    row("warning second 0 rings bell 1, banners alone", 1, 2, 1, 0, Green, "00:00", 1, "", "");
    row("no talk time: count 0 is the talk end", 0, 2, 1, 0, Yellow, "00:00", 2, "-D-", "");
    // When several boundaries fall on one count the total end wins, so neither bell 2 nor the
    // discussion banner appears.
    row("total 0: count 0 is the total end", 0, 0, 0, 0, Red, "00:00", 3, "--O", "時間超過");
    row("no discussion: talk end is the total end", 8, 0, 1, 480, Red, "08:00", 3, "--O", "時間超過");
    // Past the hour the count goes on, and so do the cues.
    row("an hour of a 10-minute talk: 50 minutes over", 8, 2, 1, 3600, Red, "60:00", 3, "", " 50分超過");
    row("60+10: warning at 59:00", 60, 10, 1, 3540, Green, "59:00", 1, "", "");
    row("60+10: last talk second", 60, 10, 1, 3599, Green, "59:59", 0, "", "");
    row("60+10: talk end at 60:00", 60, 10, 1, 3600, Yellow, "60:00", 2, "-D-", "");
    row("60+10: total end at 70:00", 60, 10, 1, 4200, Red, "70:00", 3, "--O", "時間超過");
    row("60+10: 1 minute over", 60, 10, 1, 4260, Red, "71:00", 3, "", " 1分超過");
    row("total 60 minutes: bell 3 at 60:00", 50, 10, 0, 3600, Red, "60:00", 3, "--O", "時間超過");
    row("warning at 60:00", 61, 0, 1, 3600, Green, "60:00", 1, "", "");
    row("546 minutes: warning", 546, 0, 1, 32700, Green, "545:00", 1, "", "");
    row("546 minutes: total end", 546, 0, 1, 32760, Red, "546:00", 3, "--O", "時間超過");
    row("545 minutes over", 1, 0, 0, 32760, Red, "546:00", 3, "", " 545分超過");
    // 32767 - 60 = 32707 s over, which is 545 minutes and 7 seconds, so no full minute is met.
    row("the largest count: nothing", 1, 0, 0, MaxCount, Red, "546:07", 0, "", "");
    row("talk 547: only the rules that fit", 547, 0, 1, 0, Green, "00:00", 0, "T--", "");
    // (8 - 9) * 60 = -60, and the count starts at 0.
    row("negative warning second never met", 8, 2, 9, 0, Green, "00:00", 0, "T--", "");
}

void TestRefresh::cues()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, time3);
    QFETCH(int, count);
    QFETCH(BgrColour, colour);
    QFETCH(QString, text);
    QFETCH(int, bell);
    QFETCH(QString, banners);
    QFETCH(QString, overCaption);

    TimerState s = durations(time1, time2, time3);
    s.t = Int16(count);
    const Refresh r = refresh(s);
    QCOMPARE(r.colour, colour);
    QCOMPARE(r.text, text);
    QCOMPARE(r.bell, bell);
    QCOMPARE(bannerCode(r.banners), banners);
    // A caption left untouched compares as empty, because Qt treats a null and an empty QString as
    // equal.
    QCOMPARE(r.overCaption.value_or(QString()), overCaption);
    QCOMPARE(int(s.t), count);
}

void TestRefresh::runFromStartRingsEveryBell_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::newRow("start-up values") << 8 << 2;
    QTest::newRow("60 + 10") << 60 << 10;
    QTest::newRow("90-minute keynote, no discussion") << 90 << 0;
    QTest::newRow("the longest talk, 546 minutes") << 546 << 0;
}

// A whole run from Start until well past the largest count: each bell at its
// second, bell 3 at every full minute after the total end for as long as the
// count goes, nothing anywhere else; at the largest count the clock stays.
void TestRefresh::runFromStartRingsEveryBell()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    TimerState s = durations(time1, time2, 1);
    // tick() gives nothing unless sw is 1.
    s.sw = 1;
    QList<QPair<int, int>> rings;
    // Counts 0 to MaxCount take MaxCount + 1 ticks; the five after that must find the clock held
    // at the largest count and ring nothing.
    for (int i = 0; i <= MaxCount + 5; ++i) {
        // Read before tick(), which leaves the next count in s.t and not the one it drew.
        const int shown = s.t;
        const auto r = tick(s);
        QVERIFY(r);
        if (r->bell)
            rings.append({shown, r->bell});
    }
    QList<QPair<int, int>> expected{{(time1 - 1) * 60, 1}};
    // Without a discussion the talk end is also the total end, where bell 3 rings instead of bell
    // 2.
    if (time2 > 0)
        expected.append({time1 * 60, 2});
    // For 8 + 2 this gives 600, 660 and so on up to 32760. For 546 + 0 only 32760 fits, as the
    // next minute, 32820, is past the largest count.
    for (int c = (time1 + time2) * 60; c <= MaxCount; c += 60)
        expected.append({c, 3});
    QCOMPARE(rings, expected);
    QCOMPARE(int(s.t), int(MaxCount));
    QCOMPARE(tick(s)->text, QStringLiteral("546:07"));
    QCOMPARE(int(s.t), int(MaxCount));
}

// Every talk and discussion the minute boxes accept, warning on as they
// leave it: each bell is met at its boundary with its colour, and the first
// full minute over is counted.
void TestRefresh::everyAcceptedDurationMeetsItsBells()
{
    for (int time1 = 0; time1 <= MaxBoundaryMinutes; ++time1) {
        // The last entry fills the total up to the limit. The fixed ones can overshoot it near the
        // top of the outer loop, and those pairs are skipped.
        for (const int time2 : {0, 1, 10, MaxBoundaryMinutes - time1}) {
            if (time1 + time2 > MaxBoundaryMinutes)
                continue;
            // The warning is left out for talks of 0 and 1 minutes, where one minute before the
            // end would be before the start or on count 0.
            const int time3 = time1 <= 1 ? 0 : 1;
            TimerState s = durations(time1, time2, time3);
            // Places the clock directly on a count instead of ticking up to it, so each pair of
            // durations costs a few refreshes and not a whole run.
            const auto at = [&s](int count) {
                s.t = Int16(count);
                return refresh(s);
            };
            const QByteArray where = QByteArray::number(time1) + '+' + QByteArray::number(time2);
            if (time3 == 1)
                QVERIFY2(at((time1 - 1) * 60).bell == 1, where.constData());
            if (time2 > 0) {
                const Refresh end = at(time1 * 60);
                QVERIFY2(end.bell == 2 && end.colour == Yellow, where.constData());
            }
            const int total = (time1 + time2) * 60;
            const Refresh over = at(total);
            QVERIFY2(over.bell == 3 && over.colour == Red && over.banners && over.banners->over, where.constData());
            // The longest totals have no first minute over: 32760 + 60 is more than the count can
            // hold.
            if (total + 60 <= MaxCount)
                QVERIFY2(at(total + 60).overCaption == QStringLiteral(" 1分超過"), where.constData());
        }
    }
}

void TestRefresh::tickAdvancesOnlyWhileRunning()
{
    TimerState s = durations(8, 2, 1);
    s.t = 5;
    // The running state is exactly 1; 2 and -1 are non-zero and must still leave the clock
    // stopped.
    for (const Int16 sw : {Int16(0), Int16(2), Int16(-1)}) {
        s.sw = sw;
        QVERIFY(!tick(s));
        QCOMPARE(int(s.t), 5);
    }
    s.sw = 1;
    const auto r = tick(s);
    QVERIFY(r);
    // The tick shows the count it found, 5, and only then moves on to 6.
    QCOMPARE(r->text, QStringLiteral("00:05"));
    QCOMPARE(int(s.t), 6);

    s.t = 3600; // the count waiting after 59:59
    QCOMPARE(tick(s)->text, QStringLiteral("60:00"));
    QCOMPARE(int(s.t), 3601);

    s.t = MaxCount; // the count stays at the largest one
    QCOMPARE(tick(s)->text, QStringLiteral("546:07"));
    QCOMPARE(int(s.t), int(MaxCount));
}

QTEST_APPLESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
