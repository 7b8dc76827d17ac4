/*
 * Checks what the two buttons do in the Ready, Running and Paused states. Command1_Click() is
 * Start or Reset and Command3_Click() is Stop or Continue; each changes the TimerState and the
 * RunPanel in place and returns whether the press acted and whether a redraw must follow. Whether
 * the clock counts as started is read from the caption of the first button, not from sw. The
 * helpers ready(), running() and paused() give the panel expected in each state.
 */
#include "runcontrol.h"

#include <QTest>

Q_DECLARE_METATYPE(RunPanel)
Q_DECLARE_METATYPE(Press)

namespace {

struct Situation
{
    RunPanel panel;
    int sw;
};

// A default-constructed RunPanel is the Ready state, so changing its defaults changes what these
// tests expect.
RunPanel ready()
{
    return RunPanel{};
}

// The talk banner is the default, as it is what a fresh start shows; other phases pass their own.
RunPanel running(BannerVisibility banners = {true, false, false})
{
    return RunPanel{Caption::Reset, Caption::Stop, InactiveColor, ActiveColor, InactiveColor, banners};
}

RunPanel paused()
{
    return RunPanel{Caption::Reset, Caption::Continue, ActiveColor, ActiveColor, InactiveColor,
                    {false, false, false}};
}

} // namespace

class TestRunControl : public QObject
{
    Q_OBJECT

private slots:
    void everyPressInEveryState_data();
    void everyPressInEveryState();
    void continueShowsThePhaseBanner_data();
    void continueShowsThePhaseBanner();
    void captionsAreComparedWhole();
};

void TestRunControl::everyPressInEveryState_data()
{
    QTest::addColumn<RunPanel>("before");
    QTest::addColumn<int>("swBefore");
    QTest::addColumn<int>("button");
    QTest::addColumn<Press>("press");
    QTest::addColumn<RunPanel>("after");
    QTest::addColumn<int>("swAfter");
    QTest::addColumn<int>("tAfter"); // t starts at 123 in every row

    // Start sets the count to 0, so the 123 it found is lost, whereas Stop and Continue keep it.
    QTest::newRow("Ready: Start runs from 0, banners untouched")
        << ready() << 0 << 1 << Press::Acted << running() << 1 << 0;
    QTest::newRow("Ready: Stop does nothing") << ready() << 0 << 3 << Press::Ignored << ready() << 0 << 123;
    QTest::newRow("Running: Start/Reset does nothing")
        << running({false, true, false}) << 1 << 1 << Press::Ignored << running({false, true, false}) << 1 << 123;
    QTest::newRow("Running: Stop pauses and hides every banner")
        << running({false, false, true}) << 1 << 3 << Press::Acted << paused() << 0 << 123;
    // Reset is the press that returns ActedRedraw: the count has gone back to 0 and the window has
    // to be drawn again by the caller.
    QTest::newRow("Paused: Reset returns to Ready and redraws")
        << paused() << 0 << 1 << Press::ActedRedraw << ready() << 0 << 0;
    // 123 s lies inside the 8-minute talk of the start-up values, so Continue brings back the talk
    // banner.
    QTest::newRow("Paused: Continue runs on from the same count")
        << paused() << 0 << 3 << Press::Acted << running() << 1 << 123;
}

void TestRunControl::everyPressInEveryState()
{
    QFETCH(RunPanel, before);
    QFETCH(int, swBefore);
    QFETCH(int, button);
    QFETCH(Press, press);
    QFETCH(RunPanel, after);
    QFETCH(int, swAfter);
    QFETCH(int, tAfter);

    TimerState s;
    setStartupValues(s);
    s.timesum = 10;
    s.sw = Int16(swBefore);
    // A count other than 0 makes a reset visible and shows that an ignored press left it alone.
    s.t = 123;
    RunPanel panel = before;
    QCOMPARE(button == 1 ? Command1_Click(s, panel) : Command3_Click(s, panel), press);
    QVERIFY(panel == after);
    QCOMPARE(int(s.sw), swAfter);
    QCOMPARE(int(s.t), tAfter);
}

// Continue picks the banner by comparing the count with the talk end and the total end, and an
// equal count still belongs to the earlier phase. The count in t is the next one to draw: with 480
// waiting, the last second shown was 479, still in the talk, and the coming tick switches the
// banner itself.
void TestRunControl::continueShowsThePhaseBanner_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("t");
    QTest::addColumn<BannerVisibility>("whilePaused"); // a refresh may show one while stopped
    QTest::addColumn<BannerVisibility>("shown");

    const BannerVisibility none{false, false, false};
    QTest::newRow("talk phase") << 8 << 2 << 100 << none << BannerVisibility{true, false, false};
    QTest::newRow("count equal to the talk end keeps the talk banner") << 8 << 2 << 480 << none << BannerVisibility{true, false, false};
    QTest::newRow("discussion phase") << 8 << 2 << 481 << none << BannerVisibility{false, true, false};
    QTest::newRow("count equal to the total end keeps the discussion banner") << 8 << 2 << 600 << none << BannerVisibility{false, true, false};
    QTest::newRow("past the total end") << 8 << 2 << 601 << none << BannerVisibility{false, false, true};
    QTest::newRow("no discussion: equal to both ends") << 8 << 0 << 480 << none << BannerVisibility{true, false, false};
    // 547 * 60 = 32820 does not fit the count, yet 481 is past the talk end at 480, so the
    // discussion banner is still chosen.
    QTest::newRow("total 547 cannot be formed: talk rule still applies") << 8 << 539 << 481 << none << BannerVisibility{false, true, false};
    // Paused at 120 s, then 2 + 0 entered: the refresh showed the time-over
    // banner, and Continue shows the talk banner beside it.
    QTest::newRow("a banner shown while stopped stays") << 2 << 0 << 120 << BannerVisibility{false, false, true}
                                                       << BannerVisibility{true, false, true};
}

void TestRunControl::continueShowsThePhaseBanner()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, t);
    QFETCH(BannerVisibility, whilePaused);
    QFETCH(BannerVisibility, shown);

    TimerState s;
    setStartupValues(s);
    s.time1 = Int16(time1);
    s.time2 = Int16(time2);
    s.timesum = Int16(time1 + time2);
    s.t = Int16(t);
    RunPanel panel = paused();
    // Replaces the empty banners of paused() with what a refresh may have put up during the pause.
    // Continue adds its banner to these and does not clear them.
    panel.banners = whilePaused;
    QCOMPARE(Command3_Click(s, panel), Press::Acted);
    QVERIFY(panel.banners == shown);
    QCOMPARE(int(s.sw), 1);
}

void TestRunControl::captionsAreComparedWhole()
{
    TimerState s;
    RunPanel panel = ready();
    // One trailing space is enough to make the caption differ from the Ready one, although sw and
    // the rest of the panel are as in Ready.
    panel.caption1 = Caption::Start + QLatin1Char(' ');
    // Not "開始" exactly, so Stop/Continue treats the clock as started.
    QCOMPARE(Command3_Click(s, panel), Press::Acted);
    QVERIFY(!isReady(panel.caption1));
    QVERIFY(isReady(Caption::Start));
    QVERIFY(!isReady(Caption::Reset));
}

// Runs the tests without creating an application object, which these plain state functions do not
// need.
QTEST_APPLESS_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
