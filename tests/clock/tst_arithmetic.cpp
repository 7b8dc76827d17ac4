/*
 * Checks 16-bit arithmetic that reports overflow, and the minute-to-second boundaries and duration
 * rules of the timer. Each test is a pair of slots: Qt Test runs the one ending in _data first to
 * fill a table, then calls its partner once per row. The partner fetches columns by name, so names
 * and types must agree in both. Rows share no state.
 */
#include "int16.h"
#include "timerstate.h"

#include <QTest>

class TestArithmetic : public QObject
{
    Q_OBJECT

private slots:
    void overflowIsReported_data();
    void overflowIsReported();
    void boundaries_data();
    void boundaries();
    void workingDurations_data();
    void workingDurations();
    void startupWarningLead_data();
    void startupWarningLead();
};

void TestArithmetic::overflowIsReported_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("result");
    // op: 0 add, 1 sub, 2 mul
    QTest::newRow("32767 + 1 overflows") << 0 << 32767 << 1 << false << 0;
    QTest::newRow("-32768 - 1 overflows") << 1 << -32768 << 1 << false << 0;
    QTest::newRow("-32768 + -1 overflows") << 0 << -32768 << -1 << false << 0;
    QTest::newRow("32766 + 1 fits") << 0 << 32766 << 1 << true << 32767;
    // The range is lopsided: the result would be 32768, one above the largest 16-bit value.
    // Negating -32768 by multiplication, in the last row, fails for the same reason.
    QTest::newRow("0 - -32768 overflows") << 1 << 0 << -32768 << false << 0;
    QTest::newRow("546 * 60 fits") << 2 << 546 << 60 << true << 32760;
    QTest::newRow("547 * 60 overflows") << 2 << 547 << 60 << false << 0;
    QTest::newRow("-546 * 60 fits") << 2 << -546 << 60 << true << -32760;
    QTest::newRow("-547 * 60 overflows") << 2 << -547 << 60 << false << 0;
    QTest::newRow("-32768 * -1 overflows") << 2 << -32768 << -1 << false << 0;
}

void TestArithmetic::overflowIsReported()
{
    QFETCH(int, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, fits);
    QFETCH(int, result);
    const Int16 x = Int16(a), y = Int16(b);
    const Checked16 r = op == 0 ? add16(x, y) : op == 1 ? sub16(x, y) : mul16(x, y);
    // QCOMPARE leaves the function on a mismatch, so r is known to hold a value when it is
    // dereferenced below. Overflow rows carry 0 as a filler result that is not compared.
    QCOMPARE(r.has_value(), fits);
    if (fits)
        QCOMPARE(int(*r), result);
    // An overflow stays reported through every further step.
    QVERIFY(!add16(std::nullopt, Int16{0}));
}

void TestArithmetic::boundaries_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("time3");
    QTest::addColumn<int>("warning"); // -1 when it does not fit
    QTest::addColumn<int>("talk");
    QTest::addColumn<int>("total");
    QTest::newRow("start-up values") << 8 << 2 << 1 << 420 << 480 << 600;
    QTest::newRow("no warning: warning second is the talk end") << 8 << 2 << 0 << 480 << 480 << 600;
    QTest::newRow("time1 1 with warning: warning second 0") << 1 << 2 << 1 << 0 << 60 << 180;
    QTest::newRow("time1 546 is the largest") << 546 << 0 << 0 << 32760 << 32760 << 32760;
    // The lead comes off in minutes before the conversion: (547 - 1) * 60 = 32760 still fits,
    // while 547 * 60 = 32820 does not. A warning second can therefore exist without a talk end.
    QTest::newRow("time1 547 does not fit") << 547 << 0 << 1 << 32760 << -1 << -1;
}

void TestArithmetic::boundaries()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, time3);
    QFETCH(int, warning);
    QFETCH(int, talk);
    QFETCH(int, total);
    TimerState s;
    s.time1 = Int16(time1);
    s.time2 = Int16(time2);
    s.time3 = Int16(time3);
    // timesum is a field of its own, so it has to be set along with time1 and time2.
    s.timesum = Int16(time1 + time2);
    QCOMPARE(warningSecond(s).value_or(-1), warning);
    QCOMPARE(talkEnd(s).value_or(-1), talk);
    QCOMPARE(totalEnd(s).value_or(-1), total);
}

void TestArithmetic::workingDurations_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("time3");
    QTest::addColumn<bool>("working");
    QTest::newRow("start-up values") << 8 << 2 << 1 << true;
    QTest::newRow("negative inside the range") << -5 << 3 << 0 << true;
    QTest::newRow("talk 546, total 546") << 546 << 0 << 0 << true;
    QTest::newRow("talk 547") << 547 << 0 << 0 << false;
    // Each part fits alone, but 547 minutes together make 32820 seconds.
    QTest::newRow("total 547") << 500 << 47 << 0 << false;
    QTest::newRow("total -547") << -500 << -47 << 0 << false;
    // -546 - 1 = -547 minutes, or -32820 seconds, is below -32768.
    QTest::newRow("warning second out of range") << -546 << 0 << 1 << false;
    // A lead longer than the talk is accepted: (8 - 9) * 60 = -60 fits in 16 bits.
    QTest::newRow("time3 9 from a file") << 8 << 2 << 9 << true;
    QTest::newRow("sum does not fit 16 bits") << 32767 << 1 << 0 << false;
}

void TestArithmetic::workingDurations()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, time3);
    QFETCH(bool, working);
    QCOMPARE(hasWorkingDurations(Int16(time1), Int16(time2), Int16(time3)), working);
}

void TestArithmetic::startupWarningLead_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time3");
    QTest::addColumn<int>("lead");
    QTest::newRow("lead 5 below talk 8 becomes 1") << 8 << 5 << 1;
    QTest::newRow("negative lead below the talk becomes 1") << 8 << -600 << 1;
    QTest::newRow("lead -1 below talk 546 becomes 1") << 546 << -1 << 1;
    // Zero is the exception among leads below the talk: it means no warning and must not turn into
    // 1.
    QTest::newRow("lead 0 stays 0") << 8 << 0 << 0;
    QTest::newRow("lead equal to the talk stays") << 1 << 1 << 1;
    QTest::newRow("lead above the talk stays") << 8 << 9 << 9;
    QTest::newRow("lead 1 with a negative talk stays") << -546 << 1 << 1;
    QTest::newRow("negative lead above a more negative talk stays") << -10 << -5 << -5;
}

void TestArithmetic::startupWarningLead()
{
    QFETCH(int, time1);
    QFETCH(int, time3);
    QFETCH(int, lead);
    // The leading :: is required, because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(int(::startupWarningLead(Int16(time1), Int16(time3))), lead);
}

// No application object is created, so tests added here cannot rely on one.
QTEST_APPLESS_MAIN(TestArithmetic)
#include "tst_arithmetic.moc"
