/*
 * Drives the timer's form with simulated clicks, key presses and ticks, then checks what each
 * entry does to the stored times, total, bells and banners. The tests build a fresh FormFixture,
 * call start() before touching a widget, act on widgets by object name, and compare f.state() with
 * what the window shows. Most expected numbers rest on the starting values: talk 8 minutes,
 * discussion 2, warning ticked, countdown on. The three characters of banners() hold a letter for
 * a visible banner and a dash for a hidden one. Slots ending in _data supply the rows for the test
 * of the same name.
 */
#include "fonts.h"
#include "formfixture.h"
#include "mmcontrol.h"
#include "toolkit.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the substitutions are installed
    // before any form is built.
    void initTestCase() { installFontSubstitutions(); }
    void bothBoxesEmptyMeansTotalZero();
    void clickInTalkBoxThenTypeAndEnter();
    void onlyTheLeftButtonEmptiesABox_data();
    void onlyTheLeftButtonEmptiesABox();
    void typedValuesAreConverted_data();
    void typedValuesAreConverted();
    void typingWithoutEnterChangesNothing();
    void talkOfOneMinuteUnticksWarning();
    void outOfRangeIsRefusedAsAWhole_data();
    void outOfRangeIsRefusedAsAWhole();
    void warningTickIsTakenBackWhereItCannotBeCounted();
    void whatTheWindowAcceptsLoadsBackTheSame();
    void bannerClickHidesInEveryState();
    void countdownBoxSwitchesAtOnce();
    void entryActsWhileRunning();
};

// Emptying a box by a click already counts as entering zero, with no Enter needed: the total falls
// from 10 to 2 with the first click and to 0 with the second.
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
    // The click empties the box and stores talk time 0 at once, so the total is 0 + 2 = 2. A talk
    // of a minute or less also clears the warning tick.
    f.click("Text1");
    QCOMPARE(f.text("Text1"), QString());
    QCOMPARE(int(f.state().time1), 0);
    QCOMPARE(f.text("Text4"), QStringLiteral("2"));
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(int(f.state().time3), 0);
    QCOMPARE(f.banners(), QStringLiteral("-D-")); // count 0 is the talk end

    // keyClicks only types; the value is taken over by the Return that follows. With talk back at
    // 8 the end lies at second 480, so count 0 is inside the talk again.
    QTest::keyClicks(f.find("Text1"), QStringLiteral("8"));
    QTest::keyClick(f.find("Text1"), Qt::Key_Return);
    QCOMPARE(int(f.state().time1), 8);
    QCOMPARE(f.text("Text4"), QStringLiteral("10"));
    QCOMPARE(f.banners(), QStringLiteral("T--"));
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked()); // never ticked again by itself

    // A click in the other box confirms too.
    f.click("Text1");
    // The click before this emptied the box, so the result is 12 and not 812. The click on Text2
    // then does two things: it confirms the 12 and empties Text2 itself, which leaves a total of
    // 12 + 0.
    QTest::keyClicks(f.find("Text1"), QStringLiteral("12"));
    f.click("Text2");
    QCOMPARE(int(f.state().time1), 12);
    QCOMPARE(int(f.state().time2), 0);
    QCOMPARE(f.text("Text4"), QStringLiteral("12"));
}

void TestEntry::onlyTheLeftButtonEmptiesABox_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("total"); // Text4 afterwards
    // The box names are wrapped in QByteArray because a bare literal is streamed as a QString,
    // which would not match the column type. The bare totals rely on that same conversion. A total
    // of 10 means that nothing was changed.
    QTest::newRow("left in the talk box empties it") << QByteArray("Text1") << Qt::LeftButton << "2";
    QTest::newRow("right in the talk box: nothing") << QByteArray("Text1") << Qt::RightButton << "10";
    QTest::newRow("middle in the talk box: nothing") << QByteArray("Text1") << Qt::MiddleButton << "10";
    QTest::newRow("right in the discussion box: nothing") << QByteArray("Text2") << Qt::RightButton << "10";
    QTest::newRow("middle in the discussion box: nothing") << QByteArray("Text2") << Qt::MiddleButton << "10";
}

// Through the window, as the platform delivers a click: a right button also
// brings the context-menu event.
void TestEntry::onlyTheLeftButtonEmptiesABox()
{
    QFETCH(QByteArray, box);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, total);
    FormFixture f;
    Form1 &form = f.start();
    // The spy is attached after start() and before the click, so it counts only what the click
    // rings. Emptying the talk box makes count 0 the talk end, which rings this bell once.
    QSignalSpy talkEnd(f.find<MMControl>("MMControl2"), &MMControl::rang);
    QLineEdit *clicked = f.find<QLineEdit>(box.constData());
    const bool empties = button == Qt::LeftButton;
    // The click goes to the window with the position mapped from the box to the form, so Qt has to
    // find the target widget itself. Sending it straight to the box would skip that delivery.
    QTest::mouseClick(form.windowHandle(), button, {}, clicked->mapTo(&form, clicked->rect().center()));
    QCOMPARE(clicked->text().isEmpty(), empties);
    QCOMPARE(f.text("Text4"), total);
    QCOMPARE(f.find<QCheckBox>("Check1")->isChecked(), !(empties && box == "Text1"));
    QCOMPARE(talkEnd.size(), empties && box == "Text1" ? 1 : 0);
    QCOMPARE(f.banners(), empties && box == "Text1" ? QStringLiteral("-D-") : QStringLiteral("T--"));
    // A QLineEdit normally opens its context menu on a right click, and that menu would be the
    // active popup here. The class name is passed along so that a failure tells which popup
    // appeared.
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY2(!popup, popup ? qPrintable(popup->metaObject()->className()) : "");
}

void TestEntry::typedValuesAreConverted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("time1");
    // Halves go to the even neighbour: 8.5 becomes 8 while 9.5 becomes 10. Ordinary rounding up
    // would give 9 in the first row.
    QTest::newRow("8.5 gives 8") << QStringLiteral("8.5") << 8;
    QTest::newRow("9.5 gives 10") << QStringLiteral("9.5") << 10;
    QTest::newRow("full width 15") << QStringLiteral("１５") << 15;
    QTest::newRow("negative inside the range") << QStringLiteral("-5") << -5;
    // The warning is ticked, but a talk of a minute or less clears it first,
    // so the warning second is the talk end and fits.
    QTest::newRow("talk -546 with the warning ticked") << QStringLiteral("-546") << -546;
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
    // The 2 is the untouched discussion time, so -546 shows a total of -544. The total uses the
    // converted number although the box still shows the text as typed.
    QCOMPARE(f.text("Text4"), QString::number(time1 + 2));
}

void TestEntry::typingWithoutEnterChangesNothing()
{
    FormFixture f;
    f.start();
    // With countdown off the label counts up from 00:00, so the elapsed seconds can be read
    // directly.
    f.find<QCheckBox>("Check2")->setChecked(false);
    QTest::keyClicks(f.find("Text2"), QStringLiteral("5")); // "25" without Enter
    f.click("Command1");
    QCOMPARE(int(f.state().time2), 2);
    // The first tick draws second 0, so tick n draws second n - 1: 600 ticks end on 09:59. One
    // more draws second 600, the end of 8 + 2 minutes, which shows that the unconfirmed 25 was
    // never used.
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
    // Starting and stopping without a tick leaves the count at 0 but hides the banners, which the
    // later check for three dashes depends on.
    f.click("Command1");
    f.click("Command3"); // stopped at count 0, every banner hidden
    f.click("Check1"); // accepted whatever the talk time
    QCOMPARE(int(f.state().time3), 1);
    // Warning second 0: the refresh of the countdown box at count 0 takes the
    // warning rule before the rule of count 0: bell 1, the banners stay hidden.
    QSignalSpy warning(f.find<MMControl>("MMControl1"), &MMControl::rang);
    QSignalSpy talkEnd(f.find<MMControl>("MMControl2"), &MMControl::rang);
    // Toggling countdown forces a redraw at the current count. Talk 1 minus warning 1 puts the
    // warning at second 0, so the redraw matches both the warning and the rule for count 0, and
    // only one may act.
    f.click("Check2");
    QCOMPARE(warning.count(), 1);
    QCOMPARE(talkEnd.count(), 0);
    QCOMPARE(f.banners(), QStringLiteral("---"));
    // Confirming the discussion time applies the talk rule again, so the warning ticked by hand is
    // dropped even though the talk box was not touched.
    f.typeInto("Text2", QStringLiteral("3"), true);
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked()); // time1 is still 1
}

void TestEntry::outOfRangeIsRefusedAsAWhole_data()
{
    QTest::addColumn<QByteArray>("settings"); // Tavrin.cfg to start from, if any
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("talkMarked");
    QTest::addColumn<bool>("discussionMarked");
    QTest::addColumn<QString>("hint");

    const QString range = QStringLiteral("入力できるのは 546 分までです");
    const QString total = QStringLiteral("口演時間と討論時間の合計は 546 分までにしてください");
    const QString warning = QStringLiteral("予鈴の時刻（口演時間 − 予鈴）が -546〜546 分を外れます");
    QTest::newRow("talk 600") << QByteArray() << QByteArray("Text1") << QStringLiteral("600") << true << false << range;
    QTest::newRow("talk 40000 does not fit 16 bits")
        << QByteArray() << QByteArray("Text1") << QStringLiteral("40000") << true << false << range;
    QTest::newRow("discussion -547") << QByteArray() << QByteArray("Text2") << QStringLiteral("-547") << false << true << range;
    // 540 is within range by itself, but 8 + 540 = 548 exceeds 546. Neither box alone is the
    // cause, so both are marked.
    QTest::newRow("total 548") << QByteArray() << QByteArray("Text2") << QStringLiteral("540") << true << true << total;
    // A warning lead of 554 from the file stays as read; a talk of 2 minutes
    // would put the warning 552 minutes before the start.
    QTest::newRow("warning minute -552")
        << QByteArray("8,2,554\r\n1\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n") << QByteArray("Text1")
        << QStringLiteral("2") << true << false << warning;
}

void TestEntry::outOfRangeIsRefusedAsAWhole()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);
    QFETCH(bool, talkMarked);
    QFETCH(bool, discussionMarked);
    QFETCH(QString, hint);
    FormFixture f;
    // The file has to be in the folder before start(), which reads it. The QFile goes out of scope
    // at the closing brace, which flushes and closes it in time.
    if (!settings.isEmpty()) {
        QFile file(QDir(f.dir()).filePath(QStringLiteral("Tavrin.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    f.start();
    // Enter the other value first, without emptying the box under test.
    QLineEdit *target = f.find<QLineEdit>(box.constData());
    // setText changes only the text, whereas a click would first empty the box and store a zero.
    // The snapshot taken next therefore still holds the values from before the entry.
    target->setText(typed);
    const TimerState before = f.state();
    const bool warningTicked = f.find<QCheckBox>("Check1")->isChecked();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(f.state().time1, before.time1);
    QCOMPARE(f.state().time2, before.time2);
    QCOMPARE(f.state().timesum, before.timesum);
    QCOMPARE(f.state().time3, before.time3);
    QCOMPARE(f.text("Text4"), QStringLiteral("10"));
    QCOMPARE(f.find<QCheckBox>("Check1")->isChecked(), warningTicked);
    QCOMPARE(f.find<TextBox>("Text1")->isRefused(), talkMarked);
    QCOMPARE(f.find<TextBox>("Text2")->isRefused(), discussionMarked);
    QVERIFY(f.shown("EntryHint"));
    QCOMPARE(f.text("EntryHint"), hint);
    // The hint must not cover the clock, whatever its length; the rows bring three different
    // texts.
    QVERIFY(!f.find<QLabel>("EntryHint")->geometry().intersects(f.find("Label3")->geometry()));

    // A valid entry in one box clears the marks on both, which matters for the total row: 8 + 8 =
    // 16 fits. In the warning row 8 - 554 = -546 is just inside the range.
    target->setText(QStringLiteral("8"));
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(!f.find<TextBox>("Text1")->isRefused());
    QVERIFY(!f.find<TextBox>("Text2")->isRefused());
    QVERIFY(!f.shown("EntryHint"));
}

// A warning one minute before a talk end of -546 minutes cannot be counted.
void TestEntry::warningTickIsTakenBackWhereItCannotBeCounted()
{
    FormFixture f;
    f.start();
    f.typeInto("Text1", QStringLiteral("-546"), true);
    f.click("Check1");
    QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(int(f.state().time3), 0);
    QCOMPARE(f.text("EntryHint"), QStringLiteral("予鈴の時刻（口演時間 − 予鈴）が -546〜546 分を外れます"));
    // One minute later is the lowest talk time that can carry the warning: -545 - 1 = -546 fits,
    // while -546 - 1 = -547 did not. The accepted tick also removes the hint.
    f.typeInto("Text1", QStringLiteral("-545"), true);
    f.click("Check1");
    QCOMPARE(int(f.state().time3), 1);
    QVERIFY(!f.shown("EntryHint"));
}

// Whatever the user does in the window, Exit saves a file that the next start
// takes as it is, into the same fields.
void TestEntry::whatTheWindowAcceptsLoadsBackTheSame()
{
    // The values sit on and next to the limits of -546 and 546 and around the one-minute warning
    // rule, with a fraction, a full-width number and plain text added.
    const QStringList values{QStringLiteral("-547"), QStringLiteral("-546"), QStringLiteral("-545"),
                             QStringLiteral("-1"),   QStringLiteral("0"),    QStringLiteral("1"),
                             QStringLiteral("2"),    QStringLiteral("8"),    QStringLiteral("300"),
                             QStringLiteral("545"),  QStringLiteral("546"),  QStringLiteral("547"),
                             QStringLiteral("1.5"),  QStringLiteral("－２"), QStringLiteral("abc")};
    // The fixed seed repeats the same sequences on each run, so a failure can be reproduced.
    QRandomGenerator random(20261220);
    for (int run = 0; run < 120; ++run) {
        FormFixture f;
        f.start();
        QStringList steps;
        for (int step = 0; step < 10; ++step) {
            const char *box = random.bounded(2) ? "Text1" : "Text2";
            switch (random.bounded(4)) {
            case 0: {
                // Two draws in three come from the list, the rest from -560 to 560, since the
                // upper bound of bounded() is exclusive. Some of these lie outside the accepted
                // range on purpose.
                const QString typed = random.bounded(3) ? values[random.bounded(values.size())]
                                                        : QString::number(random.bounded(-560, 561));
                f.typeInto(box, typed, true);
                steps << QStringLiteral("%1=%2").arg(QLatin1String(box), typed);
                break;
            }
            case 1:
                f.click(box);
                steps << QStringLiteral("click %1").arg(QLatin1String(box));
                break;
            default: {
                const char *check = random.bounded(3) ? "Check1" : "Check2";
                f.click(check);
                steps << QLatin1String(check);
            }
            }
        }
        // The joined steps are the failure message, so a failing sequence can be replayed by hand.
        const QString what = steps.join(QStringLiteral(", "));
        const TimerState shown = f.state();
        QVERIFY2(SaveSettings(shown, TextEncoding::ShiftJis, false, f.dir()).ok, qPrintable(what));
        TimerState loaded;
        // The status is checked apart from the values, so a file that is not taken as Loaded fails
        // here even if the numbers happen to agree. The form built next covers the real start.
        QVERIFY2(LoadSettings(loaded, f.dir()).status == LoadResult::Status::Loaded, qPrintable(what));
        const Form1 again; // starts in the same folder
        const TimerState &next = again.state();
        QVERIFY2(next.time1 == shown.time1 && next.time2 == shown.time2 && next.time3 == shown.time3
                     && next.countdown == shown.countdown && next.timesum == shown.timesum,
                 qPrintable(QStringLiteral("%1: %2,%3,%4,%5 came back as %6,%7,%8,%9")
                                .arg(what)
                                .arg(shown.time1).arg(shown.time2).arg(shown.time3).arg(shown.countdown)
                                .arg(next.time1).arg(next.time2).arg(next.time3).arg(next.countdown)));
    }
}

void TestEntry::bannerClickHidesInEveryState()
{
    // A failing QVERIFY returns only from this lambda. The failure is still recorded, but the
    // calling test goes on with its next step.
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
        // These ticks draw seconds 601 to 660. The banner's text moves on to one minute over while
        // it stays hidden, so a click hides it for later updates too.
        running.ticks(60); // bell 3 and the next minute, still hidden
        QVERIFY(!running.shown("Label15"));
        QCOMPARE(running.text("Label15"), QStringLiteral(" 1分超過"));
    }
    {
        FormFixture paused;
        paused.start();
        paused.click("Command1");
        // The 120 ticks draw seconds 0 to 119, so the count is waiting at 120 when the pause
        // comes. A total of 2 + 0 minutes then ends exactly there, and the entry itself brings up
        // the banner without a tick.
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
    // At count 0 the label shows the 8 minutes left with countdown on and the 0 seconds elapsed
    // with it off. No tick is needed in between.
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
    // The total drops to 0 + 2 minutes, or 120 seconds, so count 200 lies 80 seconds past it and
    // the label shows 01:20.
    f.click("Text1"); // talk time 0 for now
    QCOMPARE(f.text("Label3"), QStringLiteral("01:20")); // 1:20 past the 2-minute total
    // setChecked emits toggled but not clicked, and the label still has to follow at once: 200
    // seconds elapsed is 03:20.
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
