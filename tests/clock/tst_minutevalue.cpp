/*
 * Checks how typed text becomes a 16-bit number of minutes. The leading number is read and what
 * follows it is ignored, text without a number gives 0, and a number outside the 16-bit range
 * gives no value at all. conversion() runs once for each row of conversion_data().
 */
#include "minutevalue.h"

#include <QTest>

class TestMinuteValue : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
};

void TestMinuteValue::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("minutes");

    auto row = [](const char *text, bool fits, int minutes) {
        QTest::newRow(text) << QString::fromUtf8(text) << fits << minutes;
    };
    row("", true, 0);
    row("8", true, 8);
    row("10", true, 10);
    // A half goes to the even neighbour: 8.5 gives 8, 9.5 gives 10 and -2.5 gives -2.
    row("8.5", true, 8);
    row("9.5", true, 10);
    row("8.51", true, 9);
    row("0.5", true, 0);
    row("-2.5", true, -2);
    row("-3", true, -3);
    row("8min", true, 8);
    row("8,5", true, 8);
    row("abc", true, 0);
    row("40000", false, 0);
    row("-32768", true, -32768);
    row("32767.4", true, 32767);
    // The range applies after rounding: 32767.5 would become 32768, one too many, while 32767.4
    // still gives 32767.
    row("32767.5", false, 0);
    row("99999999999999999999999", false, 0);
    row("  12", true, 12);
    row("1 2", true, 1);
    row("+7", true, 7);
    row("-", true, 0);
    row(".5", true, 0);
    row("1.5.5", true, 2);
    row("1e3", true, 1);
    row("８", true, 8);
    row("１５分", true, 15);
    row("０９", true, 9); // both ends of the full-width digits
    row("－２．５", true, -2);
    row("　１０", true, 10);
    row("٣", true, 0);
}

void TestMinuteValue::conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(int, minutes);
    const Checked16 value = minuteValue(text);
    QCOMPARE(value.has_value(), fits);
    if (fits)
        QCOMPARE(int(*value), minutes);
}

QTEST_APPLESS_MAIN(TestMinuteValue)
#include "tst_minutevalue.moc"
