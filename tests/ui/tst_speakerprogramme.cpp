/*
 * Checks that the current talk and the message to the speaker reach the places that show them:
 * labels on the speaker screen, the programme strip in the main window, and the entries of the
 * room's menu. Session and SpeakerMessage are the shared state: a test changes them directly or by
 * a menu action, then reads the labels, found by object name. Most tests join these parts through
 * ProgrammeFixture; the last one has a ProgrammeRoom open a file instead.
 */
#include "fonts.h"
#include "programmeroom.h"
#include "programmestrip.h"
#include "programmeviews.h"
#include "roomfixture.h"
#include "session.h"
#include "speakermessage.h"
#include "speakermessagemenu.h"
#include "speakerprogramme.h"
#include "speakerscreen.h"

#include <QDialog>
#include <QLabel>

// Each test builds its own fixture, so none depends on what an earlier one left behind. Only the
// font substitutions are shared, installed once before the first test.
class TestSpeakerProgramme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void namesTheTalkUnlessTurnedOff();
    void aViewMadeLaterShowsTalkAndMessage();
    void messagesFromTheMenu();
    void theFreeTextNeverHoldsUpTheClock();
    void theProgrammeRoomShowsItsSessionAndHints();
};

namespace {

// The second talk is a copy of the first with its code cleared, which makes the speaker's line
// fall back to the talk's number.
Programme twoTalks()
{
    Programme p;
    p.plannedStart = QTime(9, 30);
    Talk a;
    a.code = QStringLiteral("A-1-01");
    a.speakers = QStringList{QStringLiteral("山田 太郎"), QStringLiteral("田中 次郎")};
    a.title = QStringLiteral("題目");
    a.talkMinutes = 12;
    a.discussionMinutes = 3;
    Talk b = a;
    b.code.clear();
    b.speakers = QStringList{QStringLiteral("鈴木 花子")};
    p.talks << a << b;
    return p;
}

// A missing label ends the program through qFatal, so callers use the result without checking it
// for null.
QLabel *child(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
    if (!l)
        qFatal("no label %s", name);
    return l;
}

// A room with the session's views attached, and the speaker screen open (as
// an ordinary window: the offscreen platform has one screen).
struct ProgrammeFixture : RoomFixture
{
    Session session;
    SpeakerMessage message;
    // Null until startViews(), because the window and the room the views are built on have to be
    // started first.
    std::unique_ptr<ProgrammeViews> views;

    void startViews()
    {
        startRoom();
        views = std::make_unique<ProgrammeViews>(&form(), &room(), &session, &message);
    }
    SpeakerScreen *openSpeaker()
    {
        room().speaker()->setOpen(true);
        return room().speaker()->view();
    }
    // The views were given pointers to the session, the message, the window and the room, so they
    // go before all of these. Doing it here keeps that order even if the members are rearranged.
    ~ProgrammeFixture() { views.reset(); }
};

} // namespace

void TestSpeakerProgramme::namesTheTalkUnlessTurnedOff()
{
    ProgrammeFixture f;
    f.startViews();
    SpeakerScreen *view = f.openSpeaker();
    QLabel *line = child(view, "SpeakerTalk");
    QVERIFY(line->isHidden()); // no programme
    f.session.load(twoTalks(), QString());
    QVERIFY(line->isVisible());
    // Loading makes the first talk current, and only the first of its two speakers is named.
    QCOMPARE(line->text(), QStringLiteral("A-1-01　山田 太郎"));
    QVERIFY(f.session.setCurrent(1));
    // With no code the line takes the position counted from one: index 1 gives "No. 2".
    QCOMPARE(line->text(), QStringLiteral("No. 2　鈴木 花子"));

    QAction *names = f.action("SpeakerTalkAction");
    QVERIFY(names->isChecked()); // on unless turned off
    names->trigger();
    QVERIFY(line->isHidden());
    QCOMPARE(OptionsFile(f.dir()).load().options.programmeOnSpeaker, false);
    // Moving to another talk must not bring back a line that was turned off.
    QVERIFY(f.session.setCurrent(0));
    QVERIFY(line->isHidden());

    // Kept for the next start. The views leave nothing behind on the window
    // or in the menu.
    f.views.reset();
    QVERIFY(!f.room().menu()->menu()->findChild<QAction *>(QStringLiteral("SpeakerTalkAction")));
    QVERIFY(!f.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("SpeakerMessageMenu")));
    QVERIFY(!f.form().findChild<ProgrammeStrip *>());
    // A second room on the same window and folder stands in for the next start: it has only the
    // saved options to learn the choice from.
    ConferenceRoom again(&f.form(), f.dir());
    ProgrammeViews views(&f.form(), &again, &f.session, &f.message);
    again.speaker()->setOpen(true);
    QVERIFY(!views.speaker()->namesTalk());
    QVERIFY(child(again.speaker()->view(), "SpeakerTalk")->isHidden());
    QCOMPARE(f.form().findChildren<ProgrammeStrip *>().size(), 1);
    QAction *namesAgain = again.menu()->menu()->findChild<QAction *>(QStringLiteral("SpeakerTalkAction"));
    QVERIFY(!namesAgain->isChecked());
    namesAgain->trigger();
    // The session is still at index 0 from the step above, so the first talk is named.
    QCOMPARE(child(again.speaker()->view(), "SpeakerTalk")->text(), QStringLiteral("A-1-01　山田 太郎"));
    QCOMPARE(OptionsFile(f.dir()).load().options.programmeOnSpeaker, true);
}

void TestSpeakerProgramme::aViewMadeLaterShowsTalkAndMessage()
{
    ProgrammeFixture f;
    f.startViews();
    f.session.load(twoTalks(), QString());
    f.message.show(QStringLiteral("あと 1 分です"));
    // No view exists yet, so the talk and the message were both set with nothing to show them. The
    // view has to take over the present state when it is made, not wait for the next change.
    QVERIFY(!f.room().speaker()->view());
    SpeakerScreen *view = f.openSpeaker();
    QCOMPARE(child(view, "SpeakerTalk")->text(), QStringLiteral("A-1-01　山田 太郎"));
    QVERIFY(child(view, "SpeakerMessageBand")->isVisible());
    QCOMPARE(child(view, "SpeakerMessageBand")->text(), QStringLiteral("あと 1 分です"));
}

void TestSpeakerProgramme::messagesFromTheMenu()
{
    ProgrammeFixture f;
    f.startViews();
    SpeakerScreen *view = f.openSpeaker();
    auto *menu = f.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("SpeakerMessageMenu"));
    QVERIFY(menu);
    QStringList entries;
    // This list keeps the separators that entries leaves out. The loop below uses one index for
    // both actions and presets(), which holds only while no separator stands among the presets.
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions)
        if (!a->isSeparator())
            entries << a->text();
    QCOMPARE(entries, SpeakerMessage::presets() + QStringList({"自由入力…", "メッセージを消す"}));
    QAction *clear = f.action("SpeakerMessageClearAction");
    QVERIFY(!clear->isEnabled());

    QLabel *mark = child(f.views->strip(), "MessageShown");
    for (int i : {1, 3}) {
        actions[i]->trigger();
        QCOMPARE(f.message.text(), SpeakerMessage::presets()[i]);
        QVERIFY(actions[i]->isChecked());
        // 1 + 3 - i is the other entry of the pair: 3 when i is 1, and 1 when i is 3. The second
        // pass thus proves that choosing one preset unchecks the one before.
        QVERIFY(!actions[1 + 3 - i]->isChecked());
        QCOMPARE(child(view, "SpeakerMessageBand")->text(), SpeakerMessage::presets()[i]);
        QVERIFY(mark->isVisible());
        QVERIFY(mark->text().endsWith(SpeakerMessage::presets()[i]));
    }
    QVERIFY(clear->isEnabled());
    clear->trigger();
    QVERIFY(!f.message.isShown());
    QVERIFY(child(view, "SpeakerMessageBand")->isHidden());
    // No programme is loaded here, so the strip was visible for the message alone and goes with
    // it.
    QVERIFY(f.views->strip()->isHidden());
    QVERIFY(!clear->isEnabled());
    QVERIFY(!actions[3]->isChecked());
}

// The free text's window is not modal: while it is open the buttons work
// and the clock runs; what is typed is held to the message's length.
void TestSpeakerProgramme::theFreeTextNeverHoldsUpTheClock()
{
    ProgrammeFixture f;
    f.startViews();
    // A window run with exec() would keep trigger() from returning, and the lines below would not
    // be reached while it was open.
    f.action("SpeakerMessageFreeAction")->trigger();
    QDialog *input = f.views->messageMenu()->freeInput();
    QVERIFY(input);
    QVERIFY(input->isVisible());
    QVERIFY(!input->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    // Beside the clock, where the notices stand: not over its digits.
    QVERIFY(!input->frameGeometry().intersects(
        QRect(f.form().mapToGlobal(f.find("Label3")->pos()), f.find("Label3")->size()).adjusted(0, 80, 0, 0)));

    const QString ready = f.text("Label3");
    f.click("Command1");
    f.ticks(3);
    QCOMPARE(f.text("Command1"), Caption::Reset); // running
    const QString running = f.text("Label3");
    QVERIFY(running != ready);

    auto *box = input->findChild<QLineEdit *>(QStringLiteral("SpeakerMessageText"));
    QCOMPARE(box->maxLength(), SpeakerMessage::MaxLength);
    box->setFocus();
    QTest::keyClicks(box, QString(SpeakerMessage::MaxLength + 10, QLatin1Char('x')));
    QCOMPARE(box->text().size(), SpeakerMessage::MaxLength);
    box->clear();
    FormFixture::typeText(box, QStringLiteral("スライド 12 をもう一度"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(f.message.text(), QStringLiteral("スライド 12 をもう一度"));
    // Polled, because the window may need the event loop to go away. It must be gone before the
    // action is triggered again, and the old pointer is not used after this.
    QTRY_VERIFY(!f.views->messageMenu()->freeInput());

    // Opened again it holds the message shown, and Cancel keeps it.
    f.action("SpeakerMessageFreeAction")->trigger();
    input = f.views->messageMenu()->freeInput();
    QCOMPARE(input->findChild<QLineEdit *>()->text(), QStringLiteral("スライド 12 をもう一度"));
    // A different text is put in first, so a window that passed on its text while being cancelled
    // would be caught.
    input->findChild<QLineEdit *>()->setText(QStringLiteral("別の文"));
    input->reject();
    QCOMPARE(f.message.text(), QStringLiteral("スライド 12 をもう一度"));
    f.ticks(1);
    QVERIFY(f.text("Label3") != running);
}

// The room that opens programmes has these views: a file opened names its
// first talk in the strip and on the speaker screen, and a step refused
// while the clock runs is told in the strip for a few seconds.
void TestSpeakerProgramme::theProgrammeRoomShowsItsSessionAndHints()
{
    // The plain room is enough, as attachProgramme() brings the views with it and findChild() then
    // meets a single strip.
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom &programme = f.attachProgramme();
    f.room().speaker()->setOpen(true);
    auto *strip = f.form().findChild<ProgrammeStrip *>();
    QVERIFY(strip);
    QVERIFY(strip->isHidden());
    const QByteArray csv = QStringLiteral("番号,題目,発表者,口演,討論\r\nB-01,最初の題目,田中 三郎,12,3\r\n"
                                          "B-02,次の題目,山本 四郎,8,2\r\n").toUtf8();
    QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), csv)));
    QVERIFY(strip->isVisible());
    QCOMPARE(child(strip, "ProgrammeCurrent")->text(), QStringLiteral("現在：B-01　田中 三郎「最初の題目」"));
    QVERIFY(child(strip, "ProgrammeNext")->text().endsWith(QStringLiteral("B-02　山本 四郎「次の題目」")));
    QCOMPARE(child(f.room().speaker()->view(), "SpeakerTalk")->text(), QStringLiteral("B-01　田中 三郎"));

    f.run(QStringLiteral("1.."));
    QVERIFY(!programme.nextTalk());
    QLabel *hint = child(strip, "ProgrammeHint");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("講演の切り替えは、リセットしてからできます"));
    // The hint goes by itself after HintMilliseconds; the two seconds on top are slack for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(hint->isHidden(), ProgrammeStrip::HintMilliseconds + 2000);
}

QTEST_MAIN(TestSpeakerProgramme)
#include "tst_speakerprogramme.moc"
