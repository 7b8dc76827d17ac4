/*
 * Checks how a count of seconds becomes the clock's text, as elapsed time or as a countdown.
 * strTime_data() fills a table of durations, mode, count and expected text, and Qt Test then calls
 * strTime() once per row, which builds a TimerState from the row and compares. Minutes are not
 * folded into hours and grow past two digits when needed, while twoDigits() by itself cuts a
 * number to its last two.
 */
#include "clocktext.h"

#include <QTest>

class TestClockText : public QObject
{
    Q_OBJECT

private slots:
    void strTime_data();
    void strTime();
    void twoDigitsKeepsTheLastTwo();
};

namespace {

void row(const char *name, int time1, int time2, int countdown, int count, const char *text)
{
    QTest::newRow(name) << time1 << time2 << countdown << count << QString::fromUtf8(text);
}

// Checks one count in both modes against the same 8+2 minutes; the count in the row name keeps the
// names apart. The qPrintable() buffer lives until the end of the full expression, so it outlasts
// the row() call.
void bothModes(int count, const char *elapsed, const char *countdown)
{
    row(qPrintable(QStringLiteral("8+2 elapsed %1").arg(count)), 8, 2, 0, count, elapsed);
    row(qPrintable(QStringLiteral("8+2 countdown %1").arg(count)), 8, 2, 1, count, countdown);
}

} // namespace

void TestClockText::strTime_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    bothModes(0, "00:00", "08:00");
    bothModes(1, "00:01", "07:59");
    bothModes(59, "00:59", "07:01");
    bothModes(60, "01:00", "07:00");
    bothModes(61, "01:01", "06:59");
    bothModes(420, "07:00", "01:00");
    bothModes(479, "07:59", "00:01");
    // 480 s ends the 8-minute talk, so the countdown starts again on the discussion: 600 - 480 =
    // 120 s, 02:00. Past 600 it counts up from the total end, so 601 gives 00:01.
    bothModes(480, "08:00", "02:00");
    bothModes(481, "08:01", "01:59");
    bothModes(599, "09:59", "00:01");
    bothModes(600, "10:00", "00:00");
    bothModes(601, "10:01", "00:01");
    bothModes(660, "11:00", "01:00");
    bothModes(3599, "59:59", "49:59");
    // The count goes on past the hour.
    bothModes(3600, "60:00", "50:00");
    bothModes(5999, "99:59", "89:59");
    bothModes(6000, "100:00", "90:00");
    bothModes(32760, "546:00", "536:00");
    bothModes(MaxCount, "546:07", "536:07");

    row("countdown 2 shows elapsed time", 8, 2, 2, 61, "01:01");
    row("no discussion: 479", 8, 0, 1, 479, "00:01");
    row("no discussion: talk end is the over phase", 8, 0, 1, 480, "00:00");
    row("no discussion: 481", 8, 0, 1, 481, "00:01");
    row("no talk: discussion from the start", 0, 2, 1, 0, "02:00");
    row("90-minute keynote at Start", 90, 0, 1, 0, "90:00");
    row("120+10 at 0 shows all three digits", 120, 10, 1, 0, "120:00");
    row("120+10 at 1", 120, 10, 1, 1, "119:59");
    // 7200 - 1201 = 5999 s, the first remainder below 100 minutes.
    row("120+10 at 1201: two digits again", 120, 10, 1, 1201, "99:59");
    row("120+10 at 3599", 120, 10, 1, 3599, "60:01");
    row("120+10 at 3600", 120, 10, 1, 3600, "60:00");
    row("120+10 at the talk end", 120, 10, 1, 7200, "10:00");
    row("120+10 two hours over", 120, 10, 1, 7800 + 7200, "120:00");
    row("70+5 at 3599", 70, 5, 1, 3599, "10:01");
    row("70+5 at 3600", 70, 5, 1, 3600, "10:00");
    row("60+10 at 3599: last talk second", 60, 10, 1, 3599, "00:01");
    row("60+10 at 3600: the discussion", 60, 10, 1, 3600, "10:00");
    row("60+10 at 4200: the total end", 60, 10, 1, 4200, "00:00");
    row("60+0 elapsed at 3599", 60, 0, 0, 3599, "59:59");
    row("60+0 elapsed at 3600", 60, 0, 0, 3600, "60:00");
    row("60+0 countdown at 3599", 60, 0, 1, 3599, "00:01");
    row("60+0 countdown at 3600: over", 60, 0, 1, 3600, "00:00");
    row("546+0 countdown at Start", 546, 0, 1, 0, "546:00");
    row("546+0 at the total end", 546, 0, 1, 32760, "00:00");
    row("546+0 at the largest count", 546, 0, 1, MaxCount, "00:07");
    // 32767 + 32760 = 65527 s, which is 1092:07. The time over does not fit in 16 bits, so the
    // subtraction needs a wider type.
    row("total -546 over at the largest count: four digits", 0, -546, 1, MaxCount, "1092:07");
    row("negative total: over phase counts up", 8, -5, 1, 480, "05:00");
    // 547 * 60 = 32820 is beyond the largest count, 32767, so the text falls back to elapsed time.
    // In the next row the talk end still fits: 30000 - 60 = 29940 s, 499:00.
    row("talk 547 cannot count down: elapsed", 547, 0, 1, 61, "01:01");
    row("total 547 counts down the talk", 500, 47, 1, 60, "499:00");
    row("total 547 past the talk end: elapsed", 1, 546, 1, 60, "01:00");
}

void TestClockText::strTime()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, countdown);
    QFETCH(int, count);
    QFETCH(QString, text);

    TimerState s;
    s.time1 = Int16(time1);
    s.time2 = Int16(time2);
    // timesum is a field of its own and does not follow time1 and time2, so it is formed here.
    s.timesum = Int16(time1 + time2);
    s.countdown = Int16(countdown);
    QCOMPARE(StrTime(Int16(count), s), text);
}

void TestClockText::twoDigitsKeepsTheLastTwo()
{
    QCOMPARE(twoDigits(0), QStringLiteral("00"));
    QCOMPARE(twoDigits(7), QStringLiteral("07"));
    QCOMPARE(twoDigits(59), QStringLiteral("59"));
    QCOMPARE(twoDigits(120), QStringLiteral("20"));
    QCOMPARE(twoDigits(546), QStringLiteral("46"));
}

QTEST_APPLESS_MAIN(TestClockText)
#include "tst_clocktext.moc"
