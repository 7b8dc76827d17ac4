/*
 * Works the schedule dialog as a chair would and checks what it shows, what it emits and where it
 * sits on the screen. The data is one fixture schedule of two days, from which the dialog fills
 * its day, room, session and time fields and its preview. A change in an earlier field can alter
 * the later ones, so the tests set the day before the room and the room before the times. The
 * tests of the fields use a bare QWidget as parent; the last two put the dialog beside a started
 * form and follow its clock.
 */
#include "formfixture.h"
#include "loopwatch.h"
#include "scheduledialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

Q_DECLARE_METATYPE(Programme)
Q_DECLARE_METATYPE(DiscussionSplit)

namespace {

Schedule twoDays()
{
    QFile file(QStringLiteral(SCHEDULE_FIXTURES "/two-days.xml"));
    // qFatal ends the whole program: without the fixture no test here can say anything, and
    // QVERIFY cannot be used in a function that returns a value.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture");
    const ScheduleRead read = readScheduleXml(file.readAll());
    if (!read.ok())
        qFatal("%s", qPrintable(read.error));
    return read.schedule;
}

// Finds a child by object name and type. A wrong name or type ends the run instead of giving a
// null pointer, so callers use the result unchecked; the widget stays the dialog's.
template<typename T>
T *part(ScheduleDialog &d, const char *name)
{
    T *w = d.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// What the preview shows, one "start code talk+discussion" per row.
QStringList preview(ScheduleDialog &d)
{
    QTreeWidget *tree = part<QTreeWidget>(d, "SchedulePreview");
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        // Columns 2 and 3 are left out. A 15-minute talk at 20 percent reads "9:00 A-1-01 12+3".
        rows.append(QStringLiteral("%1 %2 %3+%4").arg(item->text(0), item->text(1), item->text(4), item->text(5)));
    }
    return rows;
}

QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

QPushButton *okButton(ScheduleDialog &d)
{
    return part<QDialogButtonBox>(d, "ScheduleButtons")->button(QDialogButtonBox::Ok);
}

QRect clockOf(FormFixture &f)
{
    // In screen coordinates, as frameGeometry is for a window, so the two can be intersected.
    QWidget *clock = f.find("Label3");
    return QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size());
}

} // namespace

class TestScheduleDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void beginsWithTheFirstSession();
    void pickedSlotIsEmitted();
    void roomKeptAcrossDays();
    void emptySlotCannotBeTaken();
    void cancelEmitsNothing();
    void besideTheClockWhichKeepsTicking();
    void maximisedWindowOutOfTheWayWhileRunning();
};

void TestScheduleDialog::initTestCase()
{
    // Both types are arguments of chosen, and QSignalSpy needs them registered to record them;
    // this runs before the first spy is made.
    qRegisterMetaType<Programme>();
    qRegisterMetaType<DiscussionSplit>();
}

void TestScheduleDialog::beginsWithTheFirstSession()
{
    QWidget main;
    ScheduleDialog d(twoDays(), 20, &main);
    QCOMPARE(d.objectName(), QStringLiteral("ScheduleDialog"));
    QVERIFY(!d.isModal());
    QCOMPARE(items(part<QComboBox>(d, "ScheduleDay")), (QStringList{"3月7日（木）", "3月8日（金）"}));
    QCOMPARE(items(part<QComboBox>(d, "ScheduleRoom")), (QStringList{"A会場", "B会場", "C会場"}));
    QCOMPARE(items(part<QComboBox>(d, "ScheduleSession")),
             (QStringList{"セッション 1（9:00–9:56）", "セッション 2（13:00–13:27）", "終日", "時間を指定"}));
    QCOMPARE(part<QTimeEdit>(d, "ScheduleFrom")->time(), QTime(9, 0));
    QCOMPARE(part<QTimeEdit>(d, "ScheduleTo")->time(), QTime(9, 56));
    QCOMPARE(part<QSpinBox>(d, "ScheduleSharePercent")->value(), 20);
    // The discussion is 20 percent of the slot in whole minutes: 15 gives 3 and leaves 12; 26,
    // from 9:30 to the session's end at 9:56, gives 5.2, shown as 5, and leaves 21.
    QCOMPARE(preview(d), (QStringList{"9:00 A-1-01 12+3", "9:15 A-1-02 12+3", "9:30 1003 21+5"}));
    QVERIFY(okButton(d)->isEnabled());
    QVERIFY(part<QLabel>(d, "ScheduleError")->isHidden());

    // The second session, then the whole day.
    part<QComboBox>(d, "ScheduleSession")->setCurrentIndex(1);
    QCOMPARE(preview(d), (QStringList{"13:00 A-1-04 10+2", "13:15 1005 10+2"}));
    part<QComboBox>(d, "ScheduleSession")->setCurrentIndex(2);
    QCOMPARE(preview(d).size(), 5);
}

// The chair's picks, typed and clicked, are what chosen() carries.
void TestScheduleDialog::pickedSlotIsEmitted()
{
    QWidget main;
    const Schedule schedule = twoDays();
    ScheduleDialog d(schedule, 20, &main);
    QSignalSpy chosen(&d, &ScheduleDialog::chosen);
    d.show();
    part<QComboBox>(d, "ScheduleDay")->setCurrentIndex(1);
    part<QComboBox>(d, "ScheduleRoom")->setCurrentIndex(1);
    QTimeEdit *from = part<QTimeEdit>(d, "ScheduleFrom");
    QTimeEdit *to = part<QTimeEdit>(d, "ScheduleTo");
    from->setFocus();
    // With the section selected, the typed digits replace just the hour; the minutes follow the
    // same way.
    from->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(from, "11");
    from->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(from, "00");
    to->setTime(QTime(12, 0));
    QCOMPARE(from->time(), QTime(11, 0));
    // Editing the times leaves the listed sessions behind: the box moves to its last entry by
    // itself.
    QCOMPARE(part<QComboBox>(d, "ScheduleSession")->currentText(), QStringLiteral("時間を指定"));
    // The start decides: the talk at 11:50 runs 20 minutes, to 12:10, and still counts for a slot
    // that ends at 12:00. The one at 10:40 is left out.
    QCOMPARE(preview(d), (QStringList{"11:00 B-2-02 12+3", "11:50 B-2-03 16+4"}));

    QTest::mouseClick(part<QRadioButton>(d, "ScheduleFixed"), Qt::LeftButton);
    QSpinBox *minutes = part<QSpinBox>(d, "ScheduleFixedMinutes");
    QVERIFY(minutes->isEnabled());
    QVERIFY(!part<QSpinBox>(d, "ScheduleSharePercent")->isEnabled());
    minutes->setValue(4);
    // Four fixed minutes come off each talk: 15 leaves 11, and 20 leaves 16, the same as its 20
    // percent did.
    QCOMPARE(preview(d), (QStringList{"11:00 B-2-02 11+4", "11:50 B-2-03 16+4"}));

    QTest::mouseClick(okButton(d), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    DiscussionSplit fixed;
    fixed.kind = DiscussionSplit::Kind::Fixed;
    fixed.minutes = 4;
    // Built from the same picks without the dialog: day index 1, the room's name, the two times
    // and the split. Equality shows that the dialog passes on what was picked.
    const ProgrammeRead expected = programmeFromSlot(schedule, 1, QStringLiteral("B会場"), QTime(11, 0), QTime(12, 0), fixed);
    const Programme got = chosen.at(0).at(0).value<Programme>();
    QVERIFY(got == expected.programme);
    QCOMPARE(got.talks.at(1).title, QStringLiteral("範囲の終わりをまたぐ講演"));
    const DiscussionSplit split = chosen.at(0).at(1).value<DiscussionSplit>();
    QCOMPARE(split.kind, DiscussionSplit::Kind::Fixed);
    QCOMPARE(split.minutes, 4);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestScheduleDialog::roomKeptAcrossDays()
{
    QWidget main;
    ScheduleDialog d(twoDays(), 20, &main);
    QComboBox *day = part<QComboBox>(d, "ScheduleDay");
    QComboBox *room = part<QComboBox>(d, "ScheduleRoom");
    room->setCurrentIndex(1);
    day->setCurrentIndex(1);
    QCOMPARE(room->currentText(), QStringLiteral("B会場"));
    QCOMPARE(preview(d).first(), QStringLiteral("10:40 B-2-01 12+3"));
    // The second day has no room C: its first room then.
    day->setCurrentIndex(0);
    room->setCurrentIndex(2);
    day->setCurrentIndex(1);
    QCOMPARE(room->currentText(), QStringLiteral("A会場"));
    QCOMPARE(preview(d), (QStringList{"9:00 A-2-01 12+3"}));

    // A room without a name is kept by its name too, not by its caption.
    Schedule unnamed = twoDays();
    // Index 1 holds because both days have a second room; with its name emptied, the box shows a
    // placeholder caption for it.
    for (ScheduleDay &each : unnamed.days)
        each.rooms[1].name.clear();
    ScheduleDialog e(unnamed, 20, &main);
    part<QComboBox>(e, "ScheduleRoom")->setCurrentIndex(1);
    part<QComboBox>(e, "ScheduleDay")->setCurrentIndex(1);
    QCOMPARE(part<QComboBox>(e, "ScheduleRoom")->currentIndex(), 1);
    QCOMPARE(part<QComboBox>(e, "ScheduleRoom")->currentText(), QStringLiteral("（名前のない会場）"));
}

void TestScheduleDialog::emptySlotCannotBeTaken()
{
    QWidget main;
    ScheduleDialog d(twoDays(), 20, &main);
    QSignalSpy chosen(&d, &ScheduleDialog::chosen);
    d.show();
    // On the first day room A is free between its sessions, the first ending at 9:56 and the
    // second beginning at 13:00, so 10:00 to 12:00 holds no talk.
    part<QTimeEdit>(d, "ScheduleFrom")->setTime(QTime(10, 0));
    part<QTimeEdit>(d, "ScheduleTo")->setTime(QTime(12, 0));
    QVERIFY(preview(d).isEmpty());
    QLabel *error = part<QLabel>(d, "ScheduleError");
    QVERIFY(!error->isHidden());
    QVERIFY2(error->text().contains(QStringLiteral("講演がありません")), qPrintable(error->text()));
    QVERIFY(!okButton(d)->isEnabled());
    // Return would press the default button; with OK disabled nothing is emitted and the dialog
    // stays open.
    QTest::keyClick(&d, Qt::Key_Return);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(d.isVisible());
    // Back to a session with talks: takeable again.
    part<QComboBox>(d, "ScheduleSession")->setCurrentIndex(0);
    QVERIFY(error->isHidden());
    QVERIFY(okButton(d)->isEnabled());
}

void TestScheduleDialog::cancelEmitsNothing()
{
    QWidget main;
    ScheduleDialog d(twoDays(), 20, &main);
    QSignalSpy chosen(&d, &ScheduleDialog::chosen);
    // Spied on as well, since a silent chosen alone would also fit a key that did nothing.
    QSignalSpy rejected(&d, &QDialog::rejected);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(!d.isVisible());
}

// Beside the running timer: clear of its clock and controls, and the clock
// ticks on with the dialog open and in use.
void TestScheduleDialog::besideTheClockWhichKeepsTicking()
{
    FormFixture f;
    Form1 &form = f.start(1024, 738);
    form.move(0, 0);
    // The window's frame has its real place and size after it is shown, and the dialog's place is
    // judged against it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    f.click("Command1");

    ScheduleDialog d(twoDays(), 20, &form);
    d.showBeside();
    QVERIFY(d.isVisible());
    QVERIFY2(!d.frameGeometry().intersects(clockOf(f)), "the dialog covers the clock");
    QVERIFY(!d.frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(form.screen()->availableGeometry().contains(d.frameGeometry()));

    const Int16 t0 = f.state().t;
    QComboBox *day = part<QComboBox>(d, "ScheduleDay");
    // Switches the day about every 100 ms, so the dialog is at work while the gap is measured: 250
    // ms gives 2 and day 0, 350 gives 3 and day 1. The 1300 ms leave room for at least one tick of
    // the clock.
    const qint64 gap = longestGapWhileRunning(1300, [&](qint64 ms) { day->setCurrentIndex(int(ms / 100) % 2); });
    QVERIFY2(gap < 250, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(gap)));
    QVERIFY2(f.state().t >= t0 + 1, "the clock did not tick with the dialog open");
}

// A maximised window leaves no free place: a corner over the least of the
// clock and none of the controls, until the clock starts; then the dialog is
// out of the way, and back when the clock is ready.
void TestScheduleDialog::maximisedWindowOutOfTheWayWhileRunning()
{
    FormFixture f;
    Form1 &form = f.start(1920, 1080);
    form.move(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ScheduleDialog d(twoDays(), 20, &form);
    d.showBeside();
    const QRect here = d.frameGeometry();
    QVERIFY(form.screen()->availableGeometry().contains(here));
    for (const char *control : {"Text1", "Text2", "Text4", "Command1", "Command3"}) {
        QWidget *w = f.find(control);
        QVERIFY2(!here.intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())), control);
    }
    const QRect clock = clockOf(f);
    // No overlap gives a height of 0 and passes. With a clock 400 pixels high the dialog may cover
    // up to 99 of them.
    QVERIFY2(here.intersected(clock).height() < clock.height() / 4, "the dialog covers much of the clock");

    f.click("Command1");
    // Waits, because the dialog may react a little after the click; the check after the stop is
    // made at once, since nothing should change then.
    QTRY_VERIFY(d.isMinimized());
    f.click("Command3"); // stopped: still out of the way
    QVERIFY(d.isMinimized());
    f.click("Command1"); // reset: ready again
    QTRY_VERIFY(!d.isMinimized());
    QVERIFY(d.isVisible());
}

QTEST_MAIN(TestScheduleDialog)
#include "tst_scheduledialog.moc"
