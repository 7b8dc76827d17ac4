#include "fonts.h"
#include "loopwatch.h"
#include "notregular.h"
#include "options.h"
#include "programmefile.h"
#include "roomfixture.h"
#include "talklog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUrl>

class TestProgrammeRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup();
    void entersTheTalkAsTypingDoes_data();
    void entersTheTalkAsTypingDoes();
    void talksChangeOnlyInReady_data();
    void talksChangeOnlyInReady();
    void aTalkThatCannotBeTakenIsRefused();
    void recordsEachRunOfTheCurrentTalk();
    void aProgrammeOpenedWhileRunningWaitsForReset();
    void theLogNamesTheTalkTimed();
    void aChangedCurrentTalkIsEnteredInReady();
    void aLargeFileIsReadWhileTheClockTicks();
    void aBadFileKeepsTheProgrammeBefore_data();
    void aBadFileKeepsTheProgrammeBefore();
    void opensAtLaunch_data();
    void opensAtLaunch();
    void aDroppedFileOpens_data();
    void aDroppedFileOpens();
    void theFileDialogLeavesTheClockWorking();
    void aScheduleAsksForItsSlotFirst();
    void menuEntriesFollowTheRunState();
    void withNoProgrammeTheWindowIsAsBefore();
};

namespace {

const QDateTime Morning(QDate(2026, 12, 20), QTime(9, 30, 0));

// Three talks of a session, as a spreadsheet program writes them.
QByteArray session()
{
    return QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("番号,題目,発表者,口演,討論\r\n"
                         "A-01,気象レーダーの較正,山田 花子,8,2\r\n"
                         "A-02,\"雲, 雨と雪\",鈴木 一郎,12,3\r\n"
                         "A-03,招待講演: 降水の物理,佐藤 次郎,25,5\r\n")
              .toUtf8();
}

QByteArray oneTalk(int talk, int discussion)
{
    return QStringLiteral("番号,題目,発表者,口演,討論\r\nB-01,一件だけ,田中 三郎,%1,%2\r\n")
        .arg(talk)
        .arg(discussion)
        .toUtf8();
}

// What the minute entry shows and holds.
QString entry(RoomFixture &f)
{
    const TimerState &s = f.state();
    return QStringLiteral("boxes %1+%2=%3 time1=%4 time2=%5 sum=%6 time3=%7 warning=%8 hint=%9 clock=%10 %11")
        .arg(f.text("Text1"), f.text("Text2"), f.text("Text4"))
        .arg(s.time1)
        .arg(s.time2)
        .arg(s.timesum)
        .arg(s.time3)
        .arg(f.find<QCheckBox>("Check1")->isChecked())
        .arg(f.shown("EntryHint"))
        .arg(f.text("Label3"), f.banners());
}

// Typed with the keyboard into a box reached without the mouse, and
// confirmed with Enter.
void typeByKeyboard(RoomFixture &f, const char *name, int minutes)
{
    QLineEdit *box = f.find<QLineEdit>(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(minutes));
    QTest::keyClick(box, Qt::Key_Return);
}

// Time that moves only when the test says so.
struct Clocks
{
    qint64 ms = 0;
    void attach(ProgrammeRoom &programme)
    {
        programme.setClocks([this] { return ms; }, [this] { return Morning.addMSecs(ms); });
    }
};

// A drop whose source proposes to move the file, as file managers may.
struct MoveProposed : QDropEvent
{
    MoveProposed(QPointF at, Qt::DropActions actions, const QMimeData *mime)
        : QDropEvent(at, actions, mime, Qt::LeftButton, Qt::NoModifier)
    {
        if (actions & Qt::MoveAction)
            m_defaultAction = Qt::MoveAction;
    }
};

QMessageBox *notice(RoomFixture &f, const char *name)
{
    return f.form().findChild<QMessageBox *>(QString::fromLatin1(name));
}

QString rememberedFile(RoomFixture &f)
{
    return f.room().optionsFile().load().options.programmeFile;
}

} // namespace

void TestProgrammeRoom::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w))
            w->close();
    }
}

void TestProgrammeRoom::entersTheTalkAsTypingDoes_data()
{
    QTest::addColumn<int>("talk");
    QTest::addColumn<int>("discussion");
    QTest::addColumn<bool>("warning"); // the warning ticked before

    QTest::newRow("a regular talk") << 12 << 3 << false;
    QTest::newRow("an invited talk, the warning kept") << 25 << 5 << true;
    QTest::newRow("a one-minute talk unticks the warning") << 1 << 1 << true;
    QTest::newRow("no discussion") << 15 << 0 << false;
    QTest::newRow("past an hour") << 90 << 10 << false;
    QTest::newRow("no talk time: the discussion's bell and banner") << 0 << 5 << false;
    QTest::newRow("the longest the boxes take") << 500 << 46 << true;
}

// The talk's minutes, entered when it is the second talk stepped to, give
// the boxes, the fields, the clock and the banners that typing them gives.
void TestProgrammeRoom::entersTheTalkAsTypingDoes()
{
    QFETCH(int, talk);
    QFETCH(int, discussion);
    QFETCH(bool, warning);

    RoomFixture typed;
    typed.startRoom();
    if (warning)
        typed.click("Check1");
    typeByKeyboard(typed, "Text1", talk);
    typeByKeyboard(typed, "Text2", discussion);

    RoomFixture stepped;
    stepped.startRoom();
    if (warning)
        stepped.click("Check1");
    ProgrammeRoom &programme = stepped.attachProgramme();
    const QByteArray two = QStringLiteral("番号,題目,発表者,口演,討論\r\n1,最初,甲,8,2\r\n2,二番目,乙,%1,%2\r\n")
                               .arg(talk)
                               .arg(discussion)
                               .toUtf8();
    QVERIFY(programme.open(stepped.writeFile(QStringLiteral("two.csv"), two)));
    QCOMPARE(programme.session()->current(), 0);
    QCOMPARE(stepped.text("Text1"), QStringLiteral("8"));
    QVERIFY(programme.nextTalk());
    QCOMPARE(programme.session()->current(), 1);

    QCOMPARE(entry(stepped), entry(typed));
}

void TestProgrammeRoom::talksChangeOnlyInReady_data()
{
    QTest::addColumn<QString>("presses"); // from Ready with the second talk current
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("current");     // afterwards
    QTest::addColumn<QString>("minutes"); // in the boxes afterwards
    QTest::addColumn<bool>("refused");    // with the hint for a run

    struct State { const char *name; const char *presses; bool ready; };
    const State states[] = {{"Ready", "", true}, {"Running", "1..", false}, {"Paused", "1..3", false},
                            {"Ready after the talk", "1..31", true}};
    struct Step { const char *name; int ready; const char *minutes; };
    const Step steps[] = {{"next", 2, "25+5"}, {"previous", 0, "8+2"}, {"first", 0, "8+2"}, {"third", 2, "25+5"}};
    for (const State &s : states) {
        for (const Step &st : steps) {
            QTest::addRow("%s, %s", s.name, st.name)
                << QString::fromLatin1(s.presses) << QString::fromLatin1(st.name) << (s.ready ? st.ready : 1)
                << QString::fromLatin1(s.ready ? st.minutes : "12+3") << !s.ready;
        }
    }
}

void TestProgrammeRoom::talksChangeOnlyInReady()
{
    QFETCH(QString, presses);
    QFETCH(QString, step);
    QFETCH(int, current);
    QFETCH(QString, minutes);
    QFETCH(bool, refused);

    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), session())));
    QVERIFY(programme.makeCurrent(1));
    f.run(presses);
    QSignalSpy hints(&programme, &ProgrammeRoom::hint);

    const bool done = step == QLatin1String("next")           ? programme.nextTalk()
        : step == QLatin1String("previous")                   ? programme.previousTalk()
        : step == QLatin1String("first")                      ? programme.makeCurrent(0)
                                                               : programme.makeCurrent(2);
    QCOMPARE(done, !refused);
    QCOMPARE(programme.session()->current(), current);
    QCOMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), minutes);
    QCOMPARE(hints.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(hints.first().first().toString(), QStringLiteral("講演の切り替えは、リセットしてからできます"));
}

// A talk the boxes cannot take, or one cancelled, never becomes current,
// and the boxes keep the talk before.
void TestProgrammeRoom::aTalkThatCannotBeTakenIsRefused()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    const QByteArray bytes = QStringLiteral("番号,題目,発表者,口演,討論\r\n1,長すぎる,甲,600,5\r\n2,ふつう,乙,12,3\r\n"
                                            "3,取り消し,丙,10,2\r\n")
                                 .toUtf8();
    QVERIFY(programme.open(f.writeFile(QStringLiteral("long.csv"), bytes)));
    // The first talk that can be taken is the one entered.
    QCOMPARE(programme.session()->current(), 1);
    programme.session()->setCancelled(2, true);
    const QString before = entry(f);
    QSignalSpy hints(&programme, &ProgrammeRoom::hint);
    for (int index : {0, 2, 3, -1}) {
        QVERIFY(!programme.makeCurrent(index));
        QCOMPARE(programme.session()->current(), 1);
        QCOMPARE(entry(f), before);
    }
    QVERIFY(!programme.previousTalk());
    QVERIFY(!programme.nextTalk());
    QCOMPARE(entry(f), before);
    QVERIFY(hints.count() >= 4);
}

// Each run's start and its running time up to the last Stop, Stops left
// out, go to the talk that was current when it started.
void TestProgrammeRoom::recordsEachRunOfTheCurrentTalk()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    Clocks clocks;
    clocks.attach(programme);
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), session())));

    clocks.ms = 1000;
    f.click("Command1"); // Start
    clocks.ms += 5000;
    f.click("Command3"); // Stop
    clocks.ms += 60000;
    f.click("Command3"); // Continue
    clocks.ms += 3900;
    f.click("Command3"); // Stop
    clocks.ms += 20000;
    f.click("Command1"); // Reset
    const Talk first = programme.session()->programme().talks.at(0);
    QCOMPARE(first.actualStart, std::optional<QDateTime>(Morning.addMSecs(1000)));
    QCOMPARE(first.actualSeconds, std::optional<qint64>(8));
    // The chair steps on; the boxes typed over by hand still time the talk.
    QVERIFY(programme.nextTalk());
    typeByKeyboard(f, "Text1", 10);
    f.find("Command1")->setFocus();
    clocks.ms += 1000;
    f.click("Command1");
    clocks.ms += 2000;
    f.click("Command3");
    f.click("Command1");
    const Talk second = programme.session()->programme().talks.at(1);
    QCOMPARE(second.actualStart, std::optional<QDateTime>(Morning.addMSecs(clocks.ms - 2000)));
    QCOMPARE(second.actualSeconds, std::optional<qint64>(2));
    QCOMPARE(programme.session()->current(), 1); // Reset does not step
    QVERIFY(!programme.session()->programme().talks.at(2).held());

    // The first talk again, cancelled during its run: the talk current at
    // Reset, held before, keeps its own length.
    QVERIFY(programme.previousTalk());
    f.click("Command1");
    programme.session()->setCancelled(0, true);
    QCOMPARE(programme.session()->current(), 1);
    clocks.ms += 30000;
    f.run(QStringLiteral("31"));
    QCOMPARE(programme.session()->programme().talks.at(1).actualSeconds, std::optional<qint64>(2));
}

// Opened while a talk is timed, the programme waits: the run is not its
// first talk's, and that talk's minutes go into the boxes at Reset.
void TestProgrammeRoom::aProgrammeOpenedWhileRunningWaitsForReset()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    const QString before = f.text("Text1") + QLatin1Char('+') + f.text("Text2");
    f.run(QStringLiteral("1.."));
    QSignalSpy hints(&programme, &ProgrammeRoom::hint);
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), oneTalk(12, 3))));
    QVERIFY(programme.session()->isLoaded());
    QCOMPARE(hints.count(), 1);
    QCOMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), before);
    f.run(QStringLiteral("31"));
    QTRY_COMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), QStringLiteral("12+3"));
    QCOMPARE(f.state().time1, 12);
    QCOMPARE(f.state().timesum, 15);
    const Talk first = programme.session()->programme().talks.at(0);
    QVERIFY(!first.actualStart && !first.actualSeconds);
}

// The log's line of a run names the talk current at its Start; a run that
// began before the programme was opened names none.
void TestProgrammeRoom::theLogNamesTheTalkTimed()
{
    RoomFixture f;
    f.startRoom();
    f.action("TalkLogAction")->trigger();
    ProgrammeRoom &programme = f.attachProgramme();
    f.run(QStringLiteral("1"));
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), session())));
    f.run(QStringLiteral("31"));
    QTRY_COMPARE(f.text("Text1"), QStringLiteral("8"));
    QVERIFY(programme.nextTalk());
    f.run(QStringLiteral("1.31"));
    QFile log(f.room().talkLog()->path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(",,,")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).endsWith(QStringLiteral(",A-02,\"雲, 雨と雪\",鈴木 一郎")), qPrintable(lines.at(2)));
}

// The programme changed under the current talk (its minutes edited, the
// talk cancelled): the boxes follow in Ready, and after Reset while a run
// is on; never during the run.
void TestProgrammeRoom::aChangedCurrentTalkIsEnteredInReady()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), session())));
    QVERIFY(programme.session()->setMinutes(0, 9, 1));
    QTRY_COMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), QStringLiteral("9+1"));

    // Moved, the same talk stays entered as it is: nothing is typed again.
    typeByKeyboard(f, "Text2", 4);
    programme.session()->move(0, 1);
    QCOMPARE(programme.session()->current(), 1);
    QTest::qWait(20);
    QCOMPARE(f.text("Text2"), QStringLiteral("4"));

    f.run(QStringLiteral("1.."));
    programme.session()->setCancelled(1, true);
    QCOMPARE(programme.session()->current(), 2);
    QTest::qWait(20);
    QCOMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), QStringLiteral("9+4"));
    f.run(QStringLiteral("31"));
    QTRY_COMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), QStringLiteral("25+5"));
    // The run was the cancelled talk's, not the one current now.
    const Talk now = programme.session()->programme().talks.at(2);
    QVERIFY(!now.actualStart && !now.actualSeconds);
}

// A conference's whole schedule takes a good part of a second to read: the
// clock's thread never waits for it, and a file opened after it is the one
// that counts.
void TestProgrammeRoom::aLargeFileIsReadWhileTheClockTicks()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    QByteArray large("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule><day index=\"1\" date=\"2026-12-21\">\n");
    const QByteArray abstract = QStringLiteral("要旨").repeated(150).toUtf8();
    for (int room = 0; large.size() < 20 * 1000 * 1000; ++room) {
        large += QStringLiteral("<room name=\"R%1\">\n").arg(room).toUtf8();
        for (int i = 0; i < 100; ++i)
            large += QStringLiteral("<event id=\"%1-%2\"><start>%3:%4</start><duration>00:15</duration>"
                                    "<title>講演 %2</title><persons><person>山田 太郎</person></persons><abstract>")
                         .arg(room)
                         .arg(i)
                         .arg(9 + i / 12)
                         .arg(i % 12 * 5, 2, 10, QLatin1Char('0'))
                         .toUtf8()
                + abstract + "</abstract></event>\n";
        large += "</room>\n";
    }
    large += "</day></schedule>\n";
    const QString path = f.writeFile(QStringLiteral("large.xml"), large);
    const auto dialog = [&] { return f.form().findChild<QDialog *>(QStringLiteral("ScheduleDialog")); };

    f.click("Command1");
    bool opened = false;
    bool readWhileWatched = false;
    const qint64 gap = longestGapWhileRunning(2500, [&](qint64 at) {
        if (at >= 100 && !opened)
            opened = programme.open(path);
        readWhileWatched = readWhileWatched || dialog();
    });
    QVERIFY(opened);
    QVERIFY(readWhileWatched);
    QVERIFY2(gap < 250, qPrintable(QStringLiteral("the clock's thread stood still for %1 ms").arg(gap)));
    dialog()->close();
    QTRY_VERIFY(!dialog());

    // Opened again, then a small file at once: the small one stays.
    QVERIFY(programme.open(path));
    const QString small = f.writeFile(QStringLiteral("small.csv"), oneTalk(12, 3));
    QVERIFY(programme.open(small));
    QCOMPARE(programme.session()->path(), small);
    QTest::qWait(1500);
    QCOMPARE(programme.session()->path(), small);
    QVERIFY(!dialog());
}

void TestProgrammeRoom::aBadFileKeepsTheProgrammeBefore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: made by `kind`
    QTest::addColumn<int>("kind");         // NotRegular, or -1 for a regular file, -2 for none

    QTest::newRow("no such file") << "missing.csv" << QByteArray() << -2;
    QTest::newRow("a binary file") << "binary.csv" << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0", 11) << -1;
    QTest::newRow("a header with no talk") << "header.csv" << QByteArray("番号,題目,発表者,口演,討論\r\n") << -1;
    QTest::newRow("an empty file") << "empty.csv" << QByteArray("") << -1;
    for (const NotRegular kind : AllNotRegular)
        QTest::newRow(describe(kind)) << "odd.csv" << QByteArray() << int(kind);
}

// The notice names the file; the programme, the boxes, the options file and
// Tavrin.cfg stay as they were, and the clock runs on.
void TestProgrammeRoom::aBadFileKeepsTheProgrammeBefore()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);

    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    const QString good = f.writeFile(QStringLiteral("session.csv"), session());
    QVERIFY(programme.open(good));
    QVERIFY(programme.makeCurrent(1));
    const Programme before = programme.session()->programme();
    const QString entered = entry(f);

    const QString path = QDir(f.dir()).filePath(name);
    if (kind == -1)
        f.writeFile(name, bytes);
    else if (kind >= 0)
        QVERIFY(makeNotRegular(path, NotRegular(kind)));
    QVERIFY(!programme.open(path));

    QMessageBox *told = notice(f, "ProgrammeNotice");
    QVERIFY(told);
    QVERIFY2(told->text().contains(name), qPrintable(told->text()));
    QCOMPARE(programme.session()->programme(), before);
    QCOMPARE(programme.session()->current(), 1);
    QCOMPARE(programme.session()->path(), good);
    QCOMPARE(entry(f), entered);
    QCOMPARE(rememberedFile(f), good);
    QVERIFY(!QFileInfo::exists(QDir(f.dir()).filePath(QStringLiteral("Tavrin.cfg"))));
    f.find("Command1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
}

void TestProgrammeRoom::opensAtLaunch_data()
{
    QTest::addColumn<bool>("inStartFolder"); // Tavrin-programme.csv there
    QTest::addColumn<bool>("named");         // a file named on the command line
    QTest::addColumn<QString>("opened");     // the first talk's title, empty for none

    QTest::newRow("the start folder's file") << true << false << "気象レーダーの較正";
    QTest::newRow("the command line's file first") << true << true << "一件だけ";
    QTest::newRow("the command line's file alone") << false << true << "一件だけ";
    QTest::newRow("nothing to open") << false << false << "";
}

void TestProgrammeRoom::opensAtLaunch()
{
    QFETCH(bool, inStartFolder);
    QFETCH(bool, named);
    QFETCH(QString, opened);

    RoomFixture f;
    f.startRoom();
    if (inStartFolder)
        f.writeFile(ProgrammeFileName, session());
    const QString file = named ? f.writeFile(QStringLiteral("other.csv"), oneTalk(12, 3)) : QString();
    ProgrammeRoom &programme = f.attachProgramme();
    const QString before = entry(f);
    programme.openAtLaunch(file);

    QCOMPARE(programme.session()->isLoaded(), !opened.isEmpty());
    QVERIFY(!notice(f, "ProgrammeNotice"));
    if (opened.isEmpty()) {
        QCOMPARE(entry(f), before);
        QCOMPARE(rememberedFile(f), QString());
        QVERIFY(!QFileInfo::exists(f.room().optionsFile().path()));
        return;
    }
    QCOMPARE(programme.session()->programme().talks.first().title, opened);
    const Talk &first = programme.session()->programme().talks.first();
    QCOMPARE(f.state().time1, first.talkMinutes);
    QCOMPARE(f.state().time2, first.discussionMinutes);
    QCOMPARE(rememberedFile(f), programme.session()->path());
}

void TestProgrammeRoom::aDroppedFileOpens_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("taken");

    const QString file = QStringLiteral("file:session.csv"); // made absolute in the test
    QTest::newRow("one file") << QStringList{file} << int(Qt::CopyAction | Qt::MoveAction) << true;
    QTest::newRow("two files") << QStringList{file, file} << int(Qt::CopyAction) << false;
    QTest::newRow("a web address") << QStringList{QStringLiteral("https://example.org/session.csv")}
                                   << int(Qt::CopyAction) << false;
    QTest::newRow("a move only: never taken") << QStringList{file} << int(Qt::MoveAction) << false;
}

void TestProgrammeRoom::aDroppedFileOpens()
{
    QFETCH(QStringList, urls);
    QFETCH(int, actions);
    QFETCH(bool, taken);

    RoomFixture f;
    Form1 &form = f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    const QString path = f.writeFile(QStringLiteral("session.csv"), session());
    QMimeData mime;
    QList<QUrl> list;
    for (const QString &u : urls)
        list << (u.startsWith(QLatin1String("file:")) ? QUrl::fromLocalFile(path) : QUrl(u));
    mime.setUrls(list);
    const QPoint onTheClock = f.find("Label3")->geometry().center();
    const auto possible = Qt::DropActions(actions);

    QDragEnterEvent enter(onTheClock, possible, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    MoveProposed drop(QPointF(onTheClock), possible, &mime);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(drop.isAccepted(), taken);
    if (taken)
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QTest::qWait(20);
    QCOMPARE(programme.session()->isLoaded(), taken);
    if (taken)
        QCOMPARE(f.text("Text1"), QStringLiteral("8"));
}

// The dialog starts in the last programme's folder and leaves the window's
// buttons working while it is open.
void TestProgrammeRoom::theFileDialogLeavesTheClockWorking()
{
    RoomFixture f;
    QDir(f.dir()).mkdir(QStringLiteral("sessions"));
    const QString last = f.writeFile(QStringLiteral("sessions/last.csv"), oneTalk(12, 3));
    QVERIFY(OptionsFile(f.dir()).write(OptionKey::ProgrammeFile, last).ok);
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    f.action("OpenProgrammeAction")->trigger();
    auto *dialog = f.form().findChild<QFileDialog *>(QStringLiteral("ProgrammeFileDialog"));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QCOMPARE(QFileInfo(dialog->directory().absolutePath()), QFileInfo(QFileInfo(last).absolutePath()));
    // A second choice of the entry brings the same dialog forward.
    f.action("OpenProgrammeAction")->trigger();
    QCOMPARE(f.form().findChildren<QFileDialog *>().size(), 1);

    // With no room beside this window's clock, the dialog over it goes out
    // of the way while the clock runs, and is back at Reset.
    QVERIFY(dialog->frameGeometry().intersects(QRect(f.find("Label3")->mapToGlobal(QPoint()), f.find("Label3")->size())));
    f.click("Command1");
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
    QTRY_VERIFY(dialog->isMinimized());
    f.run(QStringLiteral("31"));
    QTRY_VERIFY(!dialog->isMinimized());
    QVERIFY(dialog->isVisible());
    f.click("Command1");
    const QString chosen = f.writeFile(QStringLiteral("chosen.csv"), session());
    // Typed into the dialog's file name box, and opened.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(chosen);
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(programme.session()->isLoaded());
    QCOMPARE(programme.session()->path(), chosen);
    QCOMPARE(rememberedFile(f), chosen);
    f.run(QStringLiteral("31"));
    QTRY_COMPARE(f.text("Text1"), QStringLiteral("8"));
}

// A schedule XML opens the slot dialog with the options' share; the slot
// taken becomes the programme, and the share chosen is remembered.
void TestProgrammeRoom::aScheduleAsksForItsSlotFirst()
{
    RoomFixture f;
    QVERIFY(OptionsFile(f.dir()).write(OptionKey::DiscussionShare, 30).ok);
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    const QString csv = f.writeFile(QStringLiteral("before.csv"), oneTalk(12, 3));
    QVERIFY(programme.open(csv));
    const QString xml = f.writeFile(QStringLiteral("schedule.xml"), QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<schedule>
  <day index="1" date="2026-12-21">
    <room name="B会場">
      <event id="1"><start>09:00</start><duration>00:25</duration><title>招待講演</title>
        <persons><person>高橋 四郎</person></persons></event>
      <event id="2"><start>09:25</start><duration>00:15</duration><title>一般講演</title>
        <persons><person>伊藤 五郎</person></persons></event>
    </room>
  </day>
</schedule>
)"));
    const auto dialog = [&] { return f.form().findChild<QDialog *>(QStringLiteral("ScheduleDialog")); };

    // Cancelled, or another file opened meanwhile: the slot is not taken.
    QVERIFY(programme.open(xml));
    QVERIFY(dialog());
    static_cast<QDialog *>(dialog())->reject();
    QTRY_VERIFY(!dialog());
    QCOMPARE(programme.session()->path(), csv);
    QCOMPARE(f.text("Text1"), QStringLiteral("12"));
    QVERIFY(programme.open(xml));
    QVERIFY(programme.open(csv));
    QTRY_VERIFY(!dialog());

    QVERIFY(programme.open(xml));
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    QCOMPARE(programme.session()->path(), csv);
    auto *share = dialog()->findChild<QSpinBox *>(QStringLiteral("ScheduleSharePercent"));
    QVERIFY(share);
    QCOMPARE(share->value(), 30);
    share->setValue(40);
    dialog()->accept();
    QCOMPARE(programme.session()->path(), xml);
    QCOMPARE(programme.session()->programme().talks.size(), 2);
    QCOMPARE(f.text("Text1") + QLatin1Char('+') + f.text("Text2"), QStringLiteral("15+10"));
    const Options remembered = f.room().optionsFile().load().options;
    QCOMPARE(remembered.programmeFile, xml);
    QCOMPARE(remembered.discussionShare, 40);
}

void TestProgrammeRoom::menuEntriesFollowTheRunState()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    QMenu *menu = f.room().menu()->menu();
    const auto entries = [&] {
        emit menu->aboutToShow();
        return QStringLiteral("open=%1 next=%2 previous=%3")
            .arg(f.action("OpenProgrammeAction")->isEnabled())
            .arg(f.action("NextTalkAction")->isEnabled())
            .arg(f.action("PreviousTalkAction")->isEnabled());
    };
    QCOMPARE(entries(), QStringLiteral("open=1 next=0 previous=0"));
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), session())));
    QCOMPARE(entries(), QStringLiteral("open=1 next=1 previous=0"));
    f.action("NextTalkAction")->trigger();
    QCOMPARE(programme.session()->current(), 1);
    QCOMPARE(entries(), QStringLiteral("open=1 next=1 previous=1"));
    f.action("NextTalkAction")->trigger();
    QCOMPARE(entries(), QStringLiteral("open=1 next=0 previous=1"));
    f.action("PreviousTalkAction")->trigger();
    QCOMPARE(programme.session()->current(), 1);
    f.run(QStringLiteral("1."));
    QCOMPARE(entries(), QStringLiteral("open=1 next=0 previous=0"));
    f.run(QStringLiteral("3"));
    QCOMPARE(entries(), QStringLiteral("open=1 next=0 previous=0"));
    f.run(QStringLiteral("1"));
    QCOMPARE(entries(), QStringLiteral("open=1 next=1 previous=1"));
}

// Attached with nothing to open, the programme changes nothing the window
// shows or holds, and opens no file.
void TestProgrammeRoom::withNoProgrammeTheWindowIsAsBefore()
{
    RoomFixture alone;
    alone.startRoom();
    alone.run(QStringLiteral("1..3"));
    RoomFixture attached;
    Form1 &form = attached.startRoom();
    const QImage before = form.grab().toImage();
    const QString entered = entry(attached);
    attached.attachProgramme().openAtLaunch(QString());
    QCOMPARE(entry(attached), entered);
    QCOMPARE(form.grab().toImage(), before);
    attached.run(QStringLiteral("1..3"));
    QCOMPARE(entry(attached), entry(alone));
    QVERIFY(!QFileInfo::exists(attached.room().optionsFile().path()));
    QCOMPARE(QDir(attached.dir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_MAIN(TestProgrammeRoom)
#include "tst_programmeroom.moc"
