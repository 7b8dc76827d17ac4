#include "fonts.h"
#include "formfixture.h"
#include "manualclock.h"
#include "mmcontrol.h"

#include <QSignalSpy>

// The window's tick with a clock moved by hand: ticks on time count one
// second each, a tick after a stall shows the later second with its banners
// and captions, published once, and rings each bell that fell due once.
class TestTick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void tickAfterAStallShowsTheLaterSecond_data();
    void tickAfterAStallShowsTheLaterSecond();
    void stopAfterAStallKeepsTheSecondsShown();

private:
    // Starts a run in elapsed mode with Start at 0 ms; the first tick comes
    // 400 ms later and draws 00:00.
    void startRun(FormFixture &f);
    // One tick `ms` after the last one.
    void tickAfter(FormFixture &f, qint64 ms);

    ManualClock m_clock;
    qint64 m_now = 0;
};

void TestTick::startRun(FormFixture &f)
{
    m_now = 0;
    m_clock.setMs(0);
    f.start(m_clock);
    f.click("Check2");
    f.click("Command1");
    tickAfter(f, 400);
}

void TestTick::tickAfter(FormFixture &f, qint64 ms)
{
    m_now += ms;
    m_clock.setMs(m_now);
    f.ticks(1);
}

void TestTick::tickAfterAStallShowsTheLaterSecond_data()
{
    QTest::addColumn<int>("lastBefore");
    QTest::addColumn<qint64>("stallMs");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("banners");
    QTest::addColumn<QString>("overCaption");
    QTest::addColumn<QList<int>>("bells");

    // The tick after the stall comes stallMs + 1 s after the one that drew
    // lastBefore, on the phase of the first tick, so it draws the count
    // lastBefore + 1 + the stall's seconds.

    QTest::newRow("3 s over the talk end: discussion")
        << 478 << qint64(3000) << "08:02" << "-D-" << "時間超過" << QList<int>{2};
    QTest::newRow("65 s over the total end and a full minute: bell 3 once")
        << 598 << qint64(65000) << "11:04" << "--O" << " 1分超過" << QList<int>{3};
    QTest::newRow("10 min past the total end: ten minutes over")
        << 601 << qint64(600000) << "20:02" << "--O" << " 10分超過" << QList<int>{3};
    QTest::newRow("across the warning, the talk end and the total end: each bell once")
        << 418 << qint64(190000) << "10:09" << "--O" << "時間超過" << QList<int>{1, 2, 3};
    QTest::newRow("a machine suspended for two hours: the true minutes")
        << 100 << qint64(7200000) << "121:41" << "--O" << " 111分超過" << QList<int>{1, 2, 3};
    // The count stops at its largest, 546:07, and the last full minute
    // counted is 546:00.
    QTest::newRow("a machine suspended for a day")
        << 100 << qint64(86400000) << "546:07" << "--O" << " 536分超過" << QList<int>{1, 2, 3};
}

void TestTick::tickAfterAStallShowsTheLaterSecond()
{
    QFETCH(int, lastBefore);
    QFETCH(qint64, stallMs);
    QFETCH(QString, clock);
    QFETCH(QString, banners);
    QFETCH(QString, overCaption);
    QFETCH(QList<int>, bells);

    FormFixture f;
    startRun(f);
    for (int c = 1; c <= lastBefore; ++c)
        tickAfter(f, 1000);
    QSignalSpy published(f.form().clockSource(), &ClockSource::changed);
    QList<int> rung;
    for (int n = 1; n <= 3; ++n) {
        connect(f.find<MMControl>(qPrintable(QStringLiteral("MMControl%1").arg(n))), &MMControl::rang, this,
                [&rung, n] { rung << n; });
    }
    tickAfter(f, stallMs + 1000);
    QCOMPARE(rung, bells);
    QCOMPARE(f.text("Label3"), clock);
    QCOMPARE(f.banners(), banners);
    QCOMPARE(f.text("Label15"), overCaption);
    QCOMPARE(published.count(), 1);
    QCOMPARE(f.form().clockSource()->face().text, clock);

    tickAfter(f, 1000); // on time again: the next second, or the largest count again
    const QStringList mmss = clock.split(QLatin1Char(':'));
    const int shown = std::min(mmss[0].toInt() * 60 + mmss[1].toInt() + 1, int(MaxCount));
    QCOMPARE(f.text("Label3"), QString::asprintf("%02d:%02d", shown / 60, shown % 60));
}

// Stop pressed as a stall ends, before the late tick: the seconds up to the
// press are on show, and after Continue the next tick draws the next one.
void TestTick::stopAfterAStallKeepsTheSecondsShown()
{
    FormFixture f;
    startRun(f);
    for (int c = 1; c <= 100; ++c)
        tickAfter(f, 1000);
    m_now += 5300; // count 100 was drawn at 100.4 s; the stall ends at 105.7 s
    m_clock.setMs(m_now);
    f.click("Command3");
    QCOMPARE(f.text("Label3"), QStringLiteral("01:45"));
    QCOMPARE(f.form().clockSource()->face().text, QStringLiteral("01:45"));
    tickAfter(f, 0); // the late tick, after Stop: nothing
    QCOMPARE(f.text("Label3"), QStringLiteral("01:45"));
    tickAfter(f, 30000); // paused for a while
    f.click("Command3");
    tickAfter(f, 700);
    QCOMPARE(f.text("Label3"), QStringLiteral("01:46"));
    tickAfter(f, 1000);
    QCOMPARE(f.text("Label3"), QStringLiteral("01:47"));
}

QTEST_MAIN(TestTick)
#include "tst_tick.moc"
