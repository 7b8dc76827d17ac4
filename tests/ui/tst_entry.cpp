#include "fonts.h"
#include "formfixture.h"
#include "toolkit.h"

class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void bothBoxesEmptyMeansTotalZero();
    void clickInTalkBoxThenTypeAndEnter();
    void typedValuesAreConverted_data();
    void typedValuesAreConverted();
    void typingWithoutEnterChangesNothing();
    void talkOfOneMinuteUnticksWarning();
    void outOfRangeIsRefusedAsAWhole_data();
    void outOfRangeIsRefusedAsAWhole();
    void bannerClickHidesInEveryState();
    void countdownBoxSwitchesAtOnce();
    void entryActsWhileRunning();
};

void TestEntry::bothBoxesEmptyMeansTotalZero()
{
    FormFixture f;
    f.start();
    f.click("Text1");
    f.click("Text2");
    QCOMPARE(f.text("Text4"), QStringLiteral("0"));
    QCOMPARE(int(f.state().time1), 0);
    QCOMPARE(int(f.state().time2), 0);
    QCOMPARE(int(f.state().timesum), 0);
    QCOMPARE(f.banners(), QStringLiteral("--O")); // count 0 is the total end
}

void TestEntry::clickInTalkBoxThenTypeAndEnter()
{
    FormFixture f;
    f.start();
    f.click("Text1");
    QCOMPARE(f.text("Text1"), QString());
    QCOMPARE(int(f.state().time1), 0);
    QCOMPARE(f.text("Text4"), QStringLiteral("2"));
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(int(f.state().time3), 0);
    QCOMPARE(f.banners(), QStringLiteral("-D-")); // count 0 is the talk end

    QTest::keyClicks(f.find("Text1"), QStringLiteral("8"));
    QTest::keyClick(f.find("Text1"), Qt::Key_Return);
    QCOMPARE(int(f.state().time1), 8);
    QCOMPARE(f.text("Text4"), QStringLiteral("10"));
    QCOMPARE(f.banners(), QStringLiteral("T--"));
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked()); // never ticked again by itself

    // A click in the other box confirms too.
    f.click("Text1");
    QTest::keyClicks(f.find("Text1"), QStringLiteral("12"));
    f.click("Text2");
    QCOMPARE(int(f.state().time1), 12);
    QCOMPARE(int(f.state().time2), 0);
    QCOMPARE(f.text("Text4"), QStringLiteral("12"));
}

void TestEntry::typedValuesAreConverted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("time1");
    QTest::newRow("8.5 gives 8") << QStringLiteral("8.5") << 8;
    QTest::newRow("9.5 gives 10") << QStringLiteral("9.5") << 10;
    QTest::newRow("full width 15") << QStringLiteral("１５") << 15;
    QTest::newRow("negative inside the range") << QStringLiteral("-5") << -5;
}

void TestEntry::typedValuesAreConverted()
{
    QFETCH(QString, typed);
    QFETCH(int, time1);
    FormFixture f;
    f.start();
    f.typeInto("Text1", typed, true);
    QCOMPARE(int(f.state().time1), time1);
    QCOMPARE(f.text("Text1"), typed); // the box keeps what was typed
    QCOMPARE(f.text("Text4"), QString::number(time1 + 2));
}

void TestEntry::typingWithoutEnterChangesNothing()
{
    FormFixture f;
    f.start();
    f.find<QCheckBox>("Check2")->setChecked(false);
    QTest::keyClicks(f.find("Text2"), QStringLiteral("5")); // "25" without Enter
    f.click("Command1");
    QCOMPARE(int(f.state().time2), 2);
    f.ticks(600);
    QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("09:59"));
    f.ticks(1);
    QCOMPARE(f.banners(), QStringLiteral("--O"));
}

void TestEntry::talkOfOneMinuteUnticksWarning()
{
    FormFixture f;
    f.start();
    QVERIFY(f.find<QCheckBox>("Check1")->isChecked());
    f.typeInto("Text1", QStringLiteral("1"), true);
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(int(f.state().time3), 0);
    f.click("Check1"); // accepted whatever the talk time
    QCOMPARE(int(f.state().time3), 1);
    // Warning second 0: a recalculation at count 0 rings bell 1 and leaves the banners.
    f.typeInto("Text2", QStringLiteral("3"), true);
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked()); // time1 is still 1
}

void TestEntry::outOfRangeIsRefusedAsAWhole_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("talk 600") << QByteArray("Text1") << QStringLiteral("600");
    QTest::newRow("talk 40000 does not fit 16 bits") << QByteArray("Text1") << QStringLiteral("40000");
    QTest::newRow("discussion -547") << QByteArray("Text2") << QStringLiteral("-547");
    QTest::newRow("total 548") << QByteArray("Text2") << QStringLiteral("540");
}

void TestEntry::outOfRangeIsRefusedAsAWhole()
{
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);
    FormFixture f;
    f.start();
    // Enter the other value first, without emptying the box under test.
    QLineEdit *target = f.find<QLineEdit>(box.constData());
    target->setText(typed);
    const TimerState before = f.state();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(f.state().time1, before.time1);
    QCOMPARE(f.state().time2, before.time2);
    QCOMPARE(f.state().timesum, before.timesum);
    QCOMPARE(f.state().time3, before.time3);
    QCOMPARE(f.text("Text4"), QStringLiteral("10"));
    QVERIFY(f.find<QCheckBox>("Check1")->isChecked());
    QVERIFY(f.find<TextBox>(box.constData())->isRefused());
    QVERIFY(f.shown("EntryHint"));
    QVERIFY(!f.find<QLabel>("EntryHint")->geometry().intersects(f.find("Label3")->geometry()));

    target->setText(QStringLiteral("3"));
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(!f.find<TextBox>(box.constData())->isRefused());
    QVERIFY(!f.shown("EntryHint"));
}

void TestEntry::bannerClickHidesInEveryState()
{
    auto clickHides = [](FormFixture &f) {
        QVERIFY(f.shown("Label15"));
        f.click("Label17"); // the other banners ignore clicks
        QVERIFY(f.shown("Label15"));
        f.click("Label15");
        QVERIFY(!f.shown("Label15"));
    };
    {
        FormFixture ready; // total 0: count 0 is the total end
        ready.start();
        ready.typeInto("Text1", QStringLiteral("0"), true);
        ready.typeInto("Text2", QStringLiteral("0"), true);
        clickHides(ready);
    }
    {
        FormFixture running;
        running.start();
        running.click("Command1");
        running.ticks(601); // draws the total end
        clickHides(running);
        running.ticks(60); // bell 3 and the next minute, still hidden
        QVERIFY(!running.shown("Label15"));
        QCOMPARE(running.text("Label15"), QStringLiteral(" 1分超過"));
    }
    {
        FormFixture paused;
        paused.start();
        paused.click("Command1");
        paused.ticks(120);
        paused.click("Command3");
        QVERIFY(!paused.shown("Label15"));
        paused.typeInto("Text2", QStringLiteral("0"), true);
        paused.typeInto("Text1", QStringLiteral("2"), true); // total end 120, the count waiting
        clickHides(paused);
    }
}

void TestEntry::countdownBoxSwitchesAtOnce()
{
    FormFixture f;
    f.start();
    QCOMPARE(f.text("Label3"), QStringLiteral("08:00"));
    f.click("Check2");
    QCOMPARE(int(f.state().countdown), 0);
    QCOMPARE(f.text("Label3"), QStringLiteral("00:00"));
    f.click("Check2");
    QCOMPARE(f.text("Label3"), QStringLiteral("08:00"));
}

void TestEntry::entryActsWhileRunning()
{
    FormFixture f;
    f.start();
    f.click("Command1");
    f.ticks(200); // t = 200
    f.click("Text1"); // talk time 0 for now
    QCOMPARE(f.text("Label3"), QStringLiteral("01:20")); // 1:20 past the 2-minute total
    f.find<QCheckBox>("Check2")->setChecked(false);
    QCOMPARE(f.text("Label3"), QStringLiteral("03:20"));
    QTest::keyClicks(f.find("Text1"), QStringLiteral("8"));
    QTest::keyClick(f.find("Text1"), Qt::Key_Return);
    f.ticks(1);
    QCOMPARE(f.text("Label3"), QStringLiteral("03:20")); // drawn early, drawn again
    QCOMPARE(int(f.state().sw), 1);
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
