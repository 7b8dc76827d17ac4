#include "fonts.h"
#include "formfixture.h"
#include "programmeroom.h"
#include "roomfixture.h"
#include "freeplace.h"
#include "loopwatch.h"
#include "programmefile.h"
#include "programmewindow.h"
#include "session.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

class TestProgrammeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void tableFollowsTheSession();
    void overAndUnder_data();
    void overAndUnder();
    void stepsGoThroughTheRoomAndShowItsRefusal();
    void cancelAndMove();
    void minutesAreCheckedAndEnteredWhileReady();
    void savesAFileThatReadsBack();
    void aFailedSaveIsTold();
    void leastCoveringPlace_data();
    void leastCoveringPlace();
    void neverOverTheClock_data();
    void neverOverTheClock();
    void aLargeProgrammeDoesNotHoldTheClock();
    void goesWithItsSession();
    void openedFromTheRoom();
};

namespace {

Talk talk(const QString &code, const QString &presenter, int talkMinutes, int discussionMinutes)
{
    Talk t;
    t.code = code;
    t.title = QStringLiteral("題目 ") + code;
    t.speakers = QStringList{presenter, QStringLiteral("共著者")};
    t.talkMinutes = talkMinutes;
    t.discussionMinutes = discussionMinutes;
    return t;
}

// Four talks from 10:00: a regular one, an invited one, another regular one,
// and last one the timer cannot take (more minutes than a run can hold).
Programme session()
{
    Programme p;
    p.session = QStringLiteral("一般講演 B-2");
    p.plannedStart = QTime(10, 0);
    p.talks = {talk(QStringLiteral("B-2-01"), QStringLiteral("佐藤"), 12, 3),
               talk(QStringLiteral("B-2-02"), QStringLiteral("鈴木"), 25, 5),
               talk(QStringLiteral("B-2-03"), QStringLiteral("高橋"), 12, 3),
               talk(QStringLiteral("B-2-04"), QStringLiteral("田中"), 600, 5)};
    return p;
}

// The window on a session, with the room's rule played by the test: a talk
// is made current only while `ready`, otherwise refused with a hint.
struct Fixture
{
    explicit Fixture(QWidget *form = nullptr, const Programme &programme = session(), const QString &path = {})
    {
        s.setClock([this] { return now; });
        s.load(programme, path);
        const auto refuse = [this] {
            window->showStatus(Hint);
            return false;
        };
        ProgrammeSteps steps{
            [this, refuse](int index) {
                ++madeCurrent;
                return ready ? s.setCurrent(index) : refuse();
            },
            [this, refuse] { return ready ? s.setCurrent(s.nextIndex()) : refuse(); },
            [this, refuse] { return ready ? s.setCurrent(s.previousIndex()) : refuse(); },
        };
        window = std::make_unique<ProgrammeWindow>(form, &s, steps);
    }

    QString cell(int row, int column) const
    {
        return table()->model()->index(row, column).data().toString();
    }
    QTableView *table() const { return window->findChild<QTableView *>(QStringLiteral("ProgrammeTable")); }
    template<typename T = QPushButton>
    T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void click(const char *name) { QTest::mouseClick(find(name), Qt::LeftButton); }

    static inline const QString Hint = QStringLiteral("計時中は講演を変えられません");
    Session s;
    QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
    bool ready = true;
    int madeCurrent = 0;
    std::unique_ptr<ProgrammeWindow> window;
};

// The frame once a window manager has framed and placed the window: the same
// at three looks 100 ms apart (ten seconds at most).
QRect settledFrame(const QWidget *window)
{
    QRect last;
    int same = 0;
    for (int i = 0; i < 100 && same < 3; ++i) {
        QTest::qWait(100);
        const QRect now = window->frameGeometry();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

enum Column { Code, Presenter, Title, PlannedStart, ActualStart, Planned, Actual, OverUnder, State };

} // namespace

void TestProgrammeWindow::tableFollowsTheSession()
{
    Fixture f;
    QTableView *table = f.table();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("プログラム表　一般講演 B-2"));
    QCOMPARE(table->model()->rowCount(), 4);
    QCOMPARE(f.cell(0, Code), QStringLiteral("▶ B-2-01"));
    QVERIFY(table->model()->index(0, Title).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(f.cell(1, Code), QStringLiteral("B-2-02"));
    QVERIFY(!table->model()->index(1, Title).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(f.cell(1, Presenter), QStringLiteral("鈴木"));
    QCOMPARE(f.cell(1, PlannedStart), QStringLiteral("10:15"));
    QCOMPARE(f.cell(1, Planned), QStringLiteral("25 + 5"));
    QCOMPARE(f.cell(3, PlannedStart), QStringLiteral("11:00"));
    QCOMPARE(f.cell(2, State), QString());
    QCOMPARE(f.cell(3, State), QStringLiteral("予定外"));
    QCOMPARE(table->model()->index(3, State).data(Qt::ToolTipRole).toString(), whyNotTaken(session().talks.at(3)));
    QVERIFY(!whyNotTaken(session().talks.at(3)).isEmpty());

    // The first talk is held from 10:03 and reset after 14:10.
    f.now = QDateTime(QDate(2026, 3, 15), QTime(10, 3));
    f.s.currentStarted();
    QCOMPARE(f.cell(0, ActualStart), QStringLiteral("10:03"));
    QCOMPARE(f.cell(0, Actual), QString());
    f.s.currentEnded(14 * 60 + 10);
    QCOMPARE(f.cell(0, Actual), QStringLiteral("14:10"));
    QCOMPARE(f.cell(0, OverUnder), QStringLiteral("−0:50"));
    QCOMPARE(f.find<QLabel>("ProgrammeWindowPace")->text(), f.s.face().paceLine);
    QVERIFY(!f.s.face().paceLine.isEmpty());

    // The third made current, the second cancelled: the mark moves, the
    // cancelled one is told and the plan after it recomputed.
    QVERIFY(f.s.setCurrent(2));
    QCOMPARE(f.cell(0, Code), QStringLiteral("B-2-01"));
    QCOMPARE(f.cell(2, Code), QStringLiteral("▶ B-2-03"));
    f.s.setCancelled(1, true);
    QCOMPARE(f.cell(1, State), QStringLiteral("取消"));
    QCOMPARE(f.cell(2, PlannedStart), QStringLiteral("10:15"));

    // Emptied: no rows, and the window says there is no programme.
    f.s.clear();
    QCOMPARE(table->model()->rowCount(), 0);
    QVERIFY(!f.find("NextTalkButton")->isEnabled());
    QVERIFY(!f.find("SaveProgrammeButton")->isEnabled());
}

void TestProgrammeWindow::overAndUnder_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("difference");
    // The first talk is planned 12 + 3 minutes.
    QTest::newRow("ran over") << qint64(17 * 60 + 10) << "17:10" << "+2:10";
    QTest::newRow("ended early") << qint64(14 * 60 + 15) << "14:15" << "−0:45";
    QTest::newRow("exactly to plan") << qint64(15 * 60) << "15:00" << "±0:00";
    QTest::newRow("over by more than an hour") << qint64(80 * 60 + 5) << "80:05" << "+65:05";
    QTest::newRow("reset at once") << qint64(0) << "0:00" << "−15:00";
}

void TestProgrammeWindow::overAndUnder()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, actual);
    QFETCH(QString, difference);
    Fixture f;
    f.s.currentStarted();
    f.s.currentEnded(seconds);
    QCOMPARE(f.cell(0, Actual), actual);
    QCOMPARE(f.cell(0, OverUnder), difference);
}

void TestProgrammeWindow::stepsGoThroughTheRoomAndShowItsRefusal()
{
    Fixture f;
    f.window->show();
    QVERIFY(!f.find("PreviousTalkButton")->isEnabled()); // the first is current
    f.click("NextTalkButton");
    QCOMPARE(f.s.current(), 1);
    f.click("NextTalkButton");
    QCOMPARE(f.s.current(), 2);
    QVERIFY(!f.find("NextTalkButton")->isEnabled()); // the last cannot be timed
    f.click("PreviousTalkButton");
    QCOMPARE(f.s.current(), 1);

    // The untimeable talk cannot be chosen; the first can, picked by a click.
    f.window->selectTalk(3);
    QVERIFY(!f.find("MakeCurrentButton")->isEnabled());
    QTableView *table = f.table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, Title)).center());
    QCOMPARE(f.window->selectedTalk(), 0);
    f.click("MakeCurrentButton");
    QCOMPARE(f.s.current(), 0);
    QVERIFY(!f.find("MakeCurrentButton")->isEnabled()); // it is current now

    // While the clock runs every step is refused, the hint in the status line.
    f.ready = false;
    f.click("NextTalkButton");
    QCOMPARE(f.s.current(), 0);
    QCOMPARE(f.window->status(), Fixture::Hint);
    f.window->showStatus(QString());
    f.window->selectTalk(2);
    f.click("MakeCurrentButton");
    QCOMPARE(f.s.current(), 0);
    QCOMPARE(f.window->status(), Fixture::Hint);

    // Ready again: a step that succeeds clears the hint.
    f.ready = true;
    f.click("MakeCurrentButton");
    QCOMPARE(f.s.current(), 2);
    QCOMPARE(f.window->status(), QString());
}

void TestProgrammeWindow::cancelAndMove()
{
    Fixture f;
    f.window->show();
    QPushButton *cancel = f.find("CancelTalkButton");

    // The current talk is not cancelled from under the clock.
    f.window->selectTalk(0);
    QVERIFY(!cancel->isEnabled());

    f.window->selectTalk(1);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    f.click("CancelTalkButton");
    QVERIFY(f.s.programme().talks.at(1).cancelled);
    QCOMPARE(f.cell(1, State), QStringLiteral("取消"));
    QCOMPARE(f.window->selectedTalk(), 1);
    QCOMPARE(cancel->text(), QStringLiteral("取消を戻す"));
    QVERIFY(!f.find("MakeCurrentButton")->isEnabled());
    QCOMPARE(f.s.nextIndex(), 2);
    f.click("CancelTalkButton");
    QVERIFY(!f.s.programme().talks.at(1).cancelled);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));

    // Moved down and back up, the selection goes with the talk.
    f.window->selectTalk(1);
    f.click("MoveDownButton");
    QCOMPARE(f.s.programme().talks.at(2).code, QStringLiteral("B-2-02"));
    QCOMPARE(f.window->selectedTalk(), 2);
    QCOMPARE(f.cell(2, Code), QStringLiteral("B-2-02"));
    f.click("MoveUpButton");
    f.click("MoveUpButton");
    QCOMPARE(f.s.programme().talks.at(0).code, QStringLiteral("B-2-02"));
    QCOMPARE(f.window->selectedTalk(), 0);
    QVERIFY(!f.find("MoveUpButton")->isEnabled());
    // The current talk moved along and keeps its mark.
    QCOMPARE(f.cell(1, Code), QStringLiteral("▶ B-2-01"));
    QCOMPARE(f.cell(1, PlannedStart), QStringLiteral("10:30"));
}

void TestProgrammeWindow::minutesAreCheckedAndEnteredWhileReady()
{
    Fixture f;
    f.window->show();
    auto *talkBox = f.find<QSpinBox>("TalkMinutesBox");
    auto *discussionBox = f.find<QSpinBox>("DiscussionMinutesBox");

    // Another talk, chosen by a double click on its minutes: its plan
    // changes, the boxes of the clock are left alone.
    QTableView *table = f.table();
    // The view takes a double click only on the item pressed before it:
    // a press first, as a real double click has one.
    const QPoint minutesCell = table->visualRect(table->model()->index(1, Planned)).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, minutesCell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, minutesCell);
    QCOMPARE(f.window->selectedTalk(), 1);
    QCOMPARE(f.window->focusWidget(), talkBox);
    QCOMPARE(talkBox->value(), 25);
    talkBox->setValue(20);
    discussionBox->setValue(10);
    f.click("SetMinutesButton");
    QCOMPARE(f.s.programme().talks.at(1).talkMinutes, 20);
    QCOMPARE(f.s.programme().talks.at(1).discussionMinutes, 10);
    QCOMPARE(f.cell(1, Planned), QStringLiteral("20 + 10"));
    QCOMPARE(f.madeCurrent, 0);

    // More than the timer can take: refused with the reason, nothing changed.
    talkBox->setValue(600);
    f.click("SetMinutesButton");
    QCOMPARE(f.s.programme().talks.at(1).talkMinutes, 20);
    QVERIFY(f.window->status().contains(QStringLiteral("できません")));
    Talk tooLong = f.s.programme().talks.at(1);
    tooLong.talkMinutes = 600;
    QVERIFY(f.window->status().contains(whyNotTaken(tooLong)));
    QCOMPARE(talkBox->value(), 20); // shows the talk's minutes again

    // What the chair is typing stays while the table is refilled.
    discussionBox->clear();
    QTest::keyClicks(discussionBox, QStringLiteral("7"));
    f.s.currentStarted();
    QCOMPARE(discussionBox->text(), QStringLiteral("7 分"));
    QTest::keyClick(discussionBox, Qt::Key_Return);
    QCOMPARE(f.s.programme().talks.at(1).discussionMinutes, 7);

    // The current talk in Ready: made current again, so its minutes are
    // entered; Enter in a box does the same as the button.
    f.window->selectTalk(0);
    talkBox->setValue(10);
    QTest::keyClick(talkBox, Qt::Key_Return);
    QCOMPARE(f.s.programme().talks.at(0).talkMinutes, 10);
    QCOMPARE(f.madeCurrent, 1);
    QCOMPARE(f.s.current(), 0);

    // While it runs: the plan changes, the boxes keep what the run is timed by.
    f.ready = false;
    talkBox->setValue(11);
    f.click("SetMinutesButton");
    QCOMPARE(f.s.programme().talks.at(0).talkMinutes, 11);
    QCOMPARE(f.madeCurrent, 2);
    QVERIFY(f.window->status().contains(QStringLiteral("時間の欄は変えていません")));
}

void TestProgrammeWindow::savesAFileThatReadsBack()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("B-2.csv"));
    QVERIFY(saveProgrammeCsv(from, session()).ok);
    Fixture f(nullptr, session(), from);
    f.window->show();
    f.window->selectTalk(2);
    f.click("MoveUpButton");
    f.find<QSpinBox>("TalkMinutesBox")->setValue(20);
    f.click("SetMinutesButton");

    f.click("SaveProgrammeButton");
    auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("ProgrammeSaveDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(dialog->selectedFiles().value(0), from); // the file it came from

    // Saved back over it: the change is in the file.
    QPointer<QFileDialog> open = dialog;
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save), Qt::LeftButton);
    QTRY_VERIFY(!open);
    QVERIFY2(f.window->status().startsWith(QStringLiteral("保存しました")), qPrintable(f.window->status()));
    const ProgrammeFileRead back = readProgrammeFile(from);
    QVERIFY2(back.ok(), qPrintable(back.error));
    const QList<Talk> &talks = back.csv.programme.talks;
    QCOMPARE(talks.size(), 4);
    QCOMPARE(talks.at(1).code, QStringLiteral("B-2-03"));
    QCOMPARE(talks.at(1).talkMinutes, 20);
    QCOMPARE(talks.at(2).title, session().talks.at(1).title);
    QCOMPARE(talks.at(2).presenter(), QStringLiteral("鈴木"));
}

void TestProgrammeWindow::aFailedSaveIsTold()
{
    QTemporaryDir dir;
    Fixture f;
    f.window->show();
    f.click("SaveProgrammeButton");
    auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("ProgrammeSaveDialog"));
    QVERIFY(dialog);
    // Opened from no file: a programme file's own name is suggested.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), ProgrammeFileName);
    const QString nowhere = dir.filePath(QStringLiteral("no-such-folder/B-2.csv"));
    emit dialog->fileSelected(nowhere);
    QVERIFY2(f.window->status().startsWith(QStringLiteral("保存できませんでした: ")), qPrintable(f.window->status()));
    QVERIFY(f.window->status().size() > QStringLiteral("保存できませんでした: ").size());
    QVERIFY(!QFile::exists(nowhere));
    dialog->close();
}

// A screen of 1000 x 600 with the clock in its middle: room of 134 pixels
// above and below it, too little at its sides.
void TestProgrammeWindow::leastCoveringPlace_data()
{
    QTest::addColumn<QList<QRect>>("keepClear");
    QTest::addColumn<QSize>("preferred");
    QTest::addColumn<QRect>("clock");
    QTest::addColumn<QRect>("expected");
    const QRect clock(100, 150, 800, 300);
    const QRect buttons(0, 0, 400, 60);
    QTest::newRow("beside the buttons, over nothing")
        << QList<QRect>{buttons, clock} << QSize(500, 120) << clock << QRect(492, 8, 500, 120);
    QTest::newRow("made as low as the room under the clock")
        << QList<QRect>{buttons, clock} << QSize(900, 300) << clock << QRect(92, 458, 900, 134);
    // The strip above is full; under the clock the banners' row and the
    // check boxes: lower, between the banners and the screen's edge.
    const QList<QRect> strips{QRect(0, 0, 1000, 80), QRect(0, 450, 1000, 60)};
    QTest::newRow("made smaller to cover nothing")
        << (strips + QList<QRect>{QRect(16, 530, 300, 60), clock}) << QSize(500, 120) << clock
        << QRect(492, 518, 500, 74);
    QTest::newRow("where it covers the least")
        << (strips + QList<QRect>{QRect(16, 530, 600, 60), clock}) << QSize(500, 120) << clock
        << QRect(492, 518, 500, 74);
    QTest::newRow("below a title bar, not on it")
        << QList<QRect>{QRect(0, 0, 1000, 20), buttons, QRect(0, 450, 1000, 150), clock} << QSize(500, 134) << clock
        << QRect(492, 28, 500, 114);
    const QRect tall(0, 40, 1000, 540);
    QTest::newRow("no room beside the clock") << QList<QRect>{tall} << QSize(500, 120) << tall << QRect();
}

void TestProgrammeWindow::leastCoveringPlace()
{
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QSize, preferred);
    QFETCH(QRect, clock);
    QFETCH(QRect, expected);
    const QRect place = ::leastCoveringPlace(QRect(0, 0, 1000, 600), clock, keepClear, preferred, QSize(240, 72));
    QCOMPARE(place, expected);
    QVERIFY(!place.intersects(clock));
}

void TestProgrammeWindow::neverOverTheClock_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("coversNothing");
    // Beside the buttons, over nothing of the window.
    QTest::newRow("full HD") << QSize(1920, 1080) << true;
    // The design's own size: only the strip under the clock is left.
    QTest::newRow("the design's size") << QSize(632, 407) << false;
}

// The clock's window maximised on each of the test's screens (see the
// screens' file beside this test), the programme window shown beside it.
// The end-to-end tests run the rows again on a real X server, one screen of
// each size, under a window manager that draws frames and gives the focus.
void TestProgrammeWindow::neverOverTheClock()
{
    QFETCH(QSize, screen);
    QFETCH(bool, coversNothing);
    QScreen *on = nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens) {
        if (s->geometry().size() == screen)
            on = s;
    }
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (!on && !offscreen)
        QSKIP("no screen of this size here");
    QVERIFY2(on, "the test's screens are not set up");
    FormFixture form;
    Form1 &f1 = form.adopt(std::make_unique<Form1>());
    f1.setScreen(on);
    f1.setGeometry(on->availableGeometry());
    f1.showMaximized();
    f1.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f1));
    QTRY_COMPARE(f1.frameGeometry().size(), on->availableGeometry().size());

    Fixture f(&f1);
    f.window->showBeside();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const QRect frame = settledFrame(f.window.get());
    const auto *clock = f1.findChild<QWidget *>(QStringLiteral("Label3"));
    const QRect clockRect(clock->mapToGlobal(QPoint(0, 0)), clock->size());
    const QString where = QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
    QVERIFY2(!frame.intersects(clockRect), qPrintable(where));
    QVERIFY2(on->availableGeometry().contains(frame), qPrintable(where));
    const QList<QRect> keep = formKeepClear(&f1);
    const bool clear = std::none_of(keep.begin(), keep.end(), [&](const QRect &k) { return k.intersects(frame); });
    QCOMPARE(clear, coversNothing);
    // The table can still be scrolled to, however small the window.
    QVERIFY(f.table()->isVisibleTo(f.window.get()));
    // Shown without taking the keyboard from the clock's window (on the
    // offscreen platform every window shown is made active).
    if (!offscreen)
        QCOMPARE(QApplication::activeWindow(), &f1);
}

// The whole table made again for a programme of 2000 talks, as a change of
// the session does, at each 20 ms beat: the loop never stands still long.
void TestProgrammeWindow::aLargeProgrammeDoesNotHoldTheClock()
{
    Programme large;
    large.plannedStart = QTime(9, 0);
    for (int i = 0; i < 2000; ++i)
        large.talks.append(talk(QStringLiteral("P-%1").arg(i), QStringLiteral("講演者 %1").arg(i), 12, 3));
    Fixture f(nullptr, large);
    f.window->resize(900, 600);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    int refills = 0;
    const qint64 gap = longestGapWhileRunning(1500, [&](qint64) {
        f.s.setCancelled(1000 + refills % 500, refills % 2 == 0);
        ++refills;
    });
    QVERIFY(refills > 20);
    qInfo("longest gap %lld ms over %d refills", gap, refills);
    QVERIFY2(gap < 100, qPrintable(QStringLiteral("the loop stood still %1 ms").arg(gap)));
}

// The room that owns the session may go first (at exit): the window leaves
// the screen with it, and nothing reads the session after.
void TestProgrammeWindow::goesWithItsSession()
{
    auto s = std::make_unique<Session>();
    s->load(session(), QString());
    QPointer<ProgrammeWindow> window = new ProgrammeWindow(nullptr, s.get(), ProgrammeSteps());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    s.reset();
    QVERIFY(window->isHidden());
    QTRY_VERIFY(!window);
}

// The window from the room's menu: its steps enter the talk's minutes as
// the room does, the room's refusal is told in its status line, and the
// chair's keys reach the clock from its table.
void TestProgrammeWindow::openedFromTheRoom()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    QMenu *menu = f.room().menu()->menu();
    QAction *entry = f.action("ProgrammeWindowAction");
    emit menu->aboutToShow();
    QVERIFY(!entry->isEnabled()); // nothing to show yet
    const QByteArray csv = QStringLiteral("番号,題目,発表者,口演,討論\r\n"
                                          "B-2-01,一般講演,佐藤,12,3\r\n"
                                          "B-2-02,招待講演,鈴木,25,5\r\n")
                               .toUtf8();
    QVERIFY(programme.open(f.writeFile(QStringLiteral("B-2.csv"), csv)));
    emit menu->aboutToShow();
    QVERIFY(entry->isEnabled());
    entry->trigger();
    auto *window = f.form().findChild<ProgrammeWindow *>(QStringLiteral("ProgrammeWindow"));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->findChild<QTableView *>()->model()->rowCount(), 2);

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("NextTalkButton")), Qt::LeftButton);
    QCOMPARE(programme.session()->current(), 1);
    QCOMPARE(f.text("Text1"), QStringLiteral("25"));
    QCOMPARE(f.text("Text2"), QStringLiteral("5"));

    // The chair's keys from the window's table: PageDown starts the talk.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTableView *table = window->findChild<QTableView *>(QStringLiteral("ProgrammeTable"));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_PageDown);
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);

    // Running: the window's step is refused, with the room's own hint.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PreviousTalkButton")), Qt::LeftButton);
    QCOMPARE(programme.session()->current(), 1);
    QCOMPARE(window->status(), QStringLiteral("講演の切り替えは、リセットしてからできます"));
    QCOMPARE(f.text("Text1"), QStringLiteral("25"));
    f.run(QStringLiteral("31")); // Stop, Reset

    // The save dialog, over the clock of the maximised window for want of
    // room, is put away while a talk is timed and back after its Reset.
    f.form().showMaximized();
    QTRY_COMPARE(f.form().frameGeometry().size(), f.form().screen()->availableGeometry().size());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("SaveProgrammeButton")), Qt::LeftButton);
    auto *dialog = window->findChild<QFileDialog *>(QStringLiteral("ProgrammeSaveDialog"));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const auto *clock = f.form().findChild<QWidget *>(QStringLiteral("Label3"));
    QVERIFY(dialog->frameGeometry().intersects(QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size())));
    f.click("Command1"); // Start
    QTRY_VERIFY(dialog->isMinimized());
    f.run(QStringLiteral("31"));
    QTRY_VERIFY(!dialog->isMinimized());
    QVERIFY(dialog->isVisible());
    dialog->close();
}

QTEST_MAIN(TestProgrammeWindow)
#include "tst_programmewindow.moc"
