#include "refresh.h"

#include <QTest>

Q_DECLARE_METATYPE(BgrColour)

class TestRefresh : public QObject
{
    Q_OBJECT

private slots:
    void cues_data();
    void cues();
    void runFromStartRingsEveryBell();
    void tickAdvancesOnlyWhileRunning();
};

namespace {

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
    QTest::addColumn<int>("countAfter");

    auto row = [](const char *name, int t1, int t2, int t3, int c, BgrColour colour,
                  const char *text, int bell, const char *banners, const char *caption) {
        QTest::newRow(name) << t1 << t2 << t3 << c << colour << QString::fromUtf8(text) << bell
                            << QString::fromUtf8(banners) << QString::fromUtf8(caption) << c % 3600;
    };
    row("count 0 shows the talk banner", 8, 2, 1, 0, Green, "00:00", 0, "T--", "");
    row("ordinary second: nothing", 8, 2, 1, 1, Green, "00:01", 0, "", "");
    row("warning second rings bell 1, banners alone", 8, 2, 1, 420, Green, "07:00", 1, "", "");
    row("last talk second is green", 8, 2, 1, 479, Green, "07:59", 0, "", "");
    row("talk end: yellow, bell 2, discussion banner", 8, 2, 1, 480, Yellow, "08:00", 2, "-D-", "");
    row("last discussion second is yellow", 8, 2, 1, 599, Yellow, "09:59", 0, "", "");
    row("total end: red, bell 3, time-over banner with its own text", 8, 2, 1, 600, Red, "10:00", 3, "--O", "時間超過");
    row("59 past the total end: nothing", 8, 2, 1, 659, Red, "10:59", 0, "", "");
    row("60 past: bell 3 and 1 minute over", 8, 2, 1, 660, Red, "11:00", 3, "", " 1分超過");
    row("61 past: nothing", 8, 2, 1, 661, Red, "11:01", 0, "", "");
    row("120 past: 2 minutes over", 8, 2, 1, 720, Red, "12:00", 3, "", " 2分超過");
    row("ten minutes over", 8, 2, 1, 1200, Red, "20:00", 3, "", " 10分超過");
    row("no warning: only bell 2 at the talk end", 8, 2, 0, 480, Yellow, "08:00", 2, "-D-", "");
    row("warning second 0 rings bell 1, banners alone", 1, 2, 1, 0, Green, "00:00", 1, "", "");
    row("no talk time: count 0 is the talk end", 0, 2, 1, 0, Yellow, "00:00", 2, "-D-", "");
    row("total 0: count 0 is the total end", 0, 0, 0, 0, Red, "00:00", 3, "--O", "時間超過");
    row("no discussion: talk end is the total end", 8, 0, 1, 480, Red, "08:00", 3, "--O", "時間超過");
    row("3600: red for 3600, text and cue for 0", 8, 2, 1, 3600, Red, "00:00", 0, "T--", "");
    row("talk 60 minutes: bell 2 never at 3600", 60, 5, 0, 3600, Yellow, "00:00", 0, "T--", "");
    row("total 60 minutes: no bell 3 at 3600", 50, 10, 0, 3600, Red, "00:00", 0, "T--", "");
    row("warning at 3600: never met", 61, 0, 1, 3600, Green, "00:00", 0, "T--", "");
    row("talk 547: only the rules that fit", 547, 0, 1, 0, Green, "00:00", 0, "T--", "");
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
    QFETCH(int, countAfter);

    TimerState s = durations(time1, time2, time3);
    s.t = Int16(count);
    const Refresh r = refresh(s);
    QCOMPARE(r.colour, colour);
    QCOMPARE(r.text, text);
    QCOMPARE(r.bell, bell);
    QCOMPARE(bannerCode(r.banners), banners);
    QCOMPARE(r.overCaption.value_or(QString()), overCaption);
    QCOMPARE(int(s.t), countAfter);
}

// A whole run from Start with the start-up values: each bell at its second,
// nothing anywhere else, and the clock wraps after an hour.
void TestRefresh::runFromStartRingsEveryBell()
{
    TimerState s = durations(8, 2, 1);
    s.sw = 1;
    QList<QPair<int, int>> rings;
    for (int i = 0; i < 3600 + 421; ++i) {
        const int shown = s.t % 3600;
        const auto r = tick(s);
        QVERIFY(r);
        if (r->bell)
            rings.append({shown, r->bell});
    }
    QList<QPair<int, int>> expected{{420, 1}, {480, 2}, {600, 3}};
    for (int c = 660; c < 3600; c += 60)
        expected.append({c, 3});
    expected.append({420, 1}); // the second hour starts over
    QCOMPARE(rings, expected);
    QCOMPARE(int(s.t), 421);
}

void TestRefresh::tickAdvancesOnlyWhileRunning()
{
    TimerState s = durations(8, 2, 1);
    s.t = 5;
    for (const Int16 sw : {Int16(0), Int16(2), Int16(-1)}) {
        s.sw = sw;
        QVERIFY(!tick(s));
        QCOMPARE(int(s.t), 5);
    }
    s.sw = 1;
    const auto r = tick(s);
    QVERIFY(r);
    QCOMPARE(r->text, QStringLiteral("00:05"));
    QCOMPARE(int(s.t), 6);

    s.t = 3600; // the count waiting after 59:59
    QCOMPARE(tick(s)->text, QStringLiteral("00:00"));
    QCOMPARE(int(s.t), 1);
}

QTEST_APPLESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
