#include "besideclock.h"
#include "broker.h"
#include "conferencejoinwindow.h"
#include "conferencelink.h"
#include "conferencemark.h"
#include "conferencesettings.h"
#include "conferenceswitch.h"
#include "fonts.h"
#include "japanesecheck.h"
#include "language.h"
#include "loopwatch.h"
#include "mqttlink.h"
#include "overviewgrid.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "plugins.h"
#include "roomfixture.h"
#include "roomstate.h"
#include "speakermessage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSpinBox>
#include <QTimer>

// The room's side of the conference as the program wires it: the real
// window and its room, the options file in the start folder, the link
// loaded through the window's switch (linked in here, in place of its
// plug-in) and a real mosquitto on loopback.
class TestConferenceSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { setInterfaceLanguage(Language::Japanese); } // after a failed check too
    void offUnlessAsked();
    void missingPartIsToldAndTheClockRuns();
    void unusableSettingsAreToldOnce_data();
    void unusableSettingsAreToldOnce();
    void joinsThenFollowsTheBroker();
    void refusedOnceToldOnce_data();
    void refusedOnceToldOnce();
    void organisersNoticeIsPlainText();
    void joinWindowRemembersAndLeaveForgets();
    void joinWindowGivesWayToATimedTalk();
    void markKeepsClearOfTheLayout_data();
    void markKeepsClearOfTheLayout();
    void markWording_data();
    void markWording();
    void leavingAHungBrokerKeepsTheClockLive_data();
    void leavingAHungBrokerKeepsTheClockLive();
    void overviewAloneThatCannotOpenFails();
    void overviewFromTheMenu();
    void overviewBesideAMaximisedClock_data();
    void overviewBesideAMaximisedClock();
    void markInEitherLanguage_data();
    void markInEitherLanguage();
    void roomInEnglish();
};

namespace {

const QString Conference = QStringLiteral("jsai2027");
const QString Room = QStringLiteral("B会場");

void provideLink()
{
    plugins::provide(ConferencePluginName, ConferencePluginEntry, reinterpret_cast<QFunctionPointer>(&openConferenceLink));
}

// The room's switch attached to the fixture's window and menu, as main does.
struct Joined
{
    explicit Joined(RoomFixture &f) : conference(&f.form(), f.dir())
    {
        conference.addMenuEntries(f.room().menu()->menu());
    }
    ConferenceLink *link() const { return dynamic_cast<ConferenceLink *>(conference.part()); }
    QLabel *mark() const { return link() ? link()->mark() : nullptr; }
    QString markText() const { return mark() && mark()->isVisible() ? mark()->text() : QString(); }
    ConferenceSwitch conference;
};

QList<QMessageBox *> shownBoxes(QWidget &form, const char *name)
{
    QList<QMessageBox *> shown;
    const QList<QMessageBox *> boxes = form.findChildren<QMessageBox *>(QString::fromLatin1(name));
    for (QMessageBox *b : boxes)
        if (b->isVisible())
            shown << b;
    return shown;
}

QString writeText(const QString &path, const QByteArray &text, QFile::Permissions mode = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (mode)
        file.setPermissions(mode);
    return path;
}

QStringList roomLines()
{
    return {QStringLiteral("id=") + Conference, QStringLiteral("room=") + Room};
}

// The clock goes on: a tick a second, each one counted.
void clockRuns(RoomFixture &f)
{
    if (f.text("Command1") != QStringLiteral("リセット"))
        f.click("Command1");
    const Int16 t0 = f.state().t;
    f.ticks(2);
    QCOMPARE(f.state().t, Int16(t0 + 2));
}

} // namespace

void TestConferenceSwitch::initTestCase()
{
    installFontSubstitutions();
    provideLink();
}

// With nothing asked for, nothing of the link is even loaded, the menu has
// its three entries as they always look, and the window's pixels are those
// of a window without the switch.
void TestConferenceSwitch::offUnlessAsked()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage before = form.grab().toImage();
    Joined j(f);
    j.conference.joinAtLaunch(QString());
    form.Form_Resize();
    QVERIFY(!j.conference.part());
    QVERIFY(!j.conference.isJoined());
    QCOMPARE(form.grab().toImage(), before);
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("ConferenceMark")));
    QCOMPARE(f.action("JoinConferenceAction")->text(), QStringLiteral("会議全体に参加…"));
    QCOMPARE(f.action("LeaveConferenceAction")->text(), QStringLiteral("会議から退出"));
    QVERIFY(!f.action("LeaveConferenceAction")->isEnabled());
    QCOMPARE(f.action("OverviewAction")->text(), QStringLiteral("会議全体の一覧…"));
    QVERIFY(!QFile::exists(QDir(f.dir()).filePath(OptionsFileName))); // reading writes nothing

    // The options file saying enabled=false loads nothing either.
    writeText(QDir(f.dir()).filePath(OptionsFileName), "[conference]\nhost=127.0.0.1\nenabled=false\n");
    j.conference.joinAtLaunch(QString());
    QVERIFY(!j.conference.part());
}

// The program installed without the plug-in: asked for at start-up and
// from the menu, the link is refused with one notice and the clock runs on.
void TestConferenceSwitch::missingPartIsToldAndTheClockRuns()
{
    plugins::provide(ConferencePluginName, ConferencePluginEntry, nullptr);
    const auto restore = qScopeGuard([] { provideLink(); });
    RoomFixture f;
    writeText(QDir(f.dir()).filePath(OptionsFileName), "[conference]\nhost=127.0.0.1\nenabled=true\n");
    Form1 &form = f.startRoom();
    Joined j(f);
    j.conference.joinAtLaunch(QString());
    QVERIFY(!j.conference.part());
    QTRY_COMPARE(shownBoxes(form, "ConferenceNotice").size(), 1);
    QMessageBox *notice = shownBoxes(form, "ConferenceNotice").first();
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(notice->text().contains(QStringLiteral("libtavrin-conference.so")));
    QVERIFY(notice->text().contains(QStringLiteral("時計はこのまま動きます")));

    f.action("JoinConferenceAction")->trigger();
    QTRY_COMPARE(shownBoxes(form, "ConferenceNotice").size(), 1); // in place of the first
    QVERIFY(!form.findChild<QWidget *>(QStringLiteral("ConferenceJoinWindow")));
    clockRuns(f);
}

void TestConferenceSwitch::unusableSettingsAreToldOnce_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no file at all
    QTest::addColumn<int>("passwordMode");    // of the password file "pw", 0: none written
    QTest::newRow("no such file") << QByteArray() << 0;
    QTest::newRow("no [conference] in it") << QByteArray("[web]\nenabled=true\n") << 0;
    QTest::newRow("no host") << QByteArray("[conference]\nid=c\nroom=B\ntls=false\nplain=true\n") << 0;
    QTest::newRow("a room that is no topic level")
        << QByteArray("[conference]\nhost=127.0.0.1\nid=c\nroom=B/1\ntls=false\nplain=true\n") << 0;
    QTest::newRow("TLS off, not asked for")
        << QByteArray("[conference]\nhost=127.0.0.1\nid=c\nroom=B\ntls=false\nuser=u\npasswordfile=pw\n") << 0600;
    QTest::newRow("a password file others can read")
        << QByteArray("[conference]\nhost=127.0.0.1\nid=c\nroom=B\ntls=true\nuser=u\npasswordfile=pw\n") << 0644;
}

// Settings that cannot be used are told in one notice that names the
// problem; nothing connects, the room is not joined, the clock runs on.
void TestConferenceSwitch::unusableSettingsAreToldOnce()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, passwordMode);
    RoomFixture f;
    Form1 &form = f.startRoom();
    const QString file = QDir(f.dir()).filePath(QStringLiteral("room.ini"));
    if (!settings.isEmpty())
        writeText(file, settings);
    if (passwordMode)
        writeText(QDir(f.dir()).filePath(QStringLiteral("pw")), "secret-pw\n",
                  QFile::Permissions(passwordMode == 0600 ? QFile::ReadOwner | QFile::WriteOwner
                                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                                | QFile::ReadOther));
    Joined j(f);
    j.conference.joinAtLaunch(file);
    QVERIFY(j.conference.part());
    QVERIFY(!j.conference.isJoined());
    QVERIFY(!j.link()->link());
    QTRY_COMPARE(shownBoxes(form, "ConferenceNotice").size(), 1);
    const QString text = shownBoxes(form, "ConferenceNotice").first()->text();
    QVERIFY2(text.startsWith(QStringLiteral("会議全体に参加できませんでした。\n")), qPrintable(text));
    QVERIFY2(text.size() > 40, qPrintable(text)); // the reason follows
    QVERIFY(!text.contains(QStringLiteral("secret-pw")));
    QVERIFY(j.markText().isEmpty());
    QVERIFY(!f.action("LeaveConferenceAction")->isEnabled());
    clockRuns(f);
}

// Joined from an organiser's file: the mark says so within two seconds and
// is clear of the window's controls. The broker killed, the mark says the
// room is waiting while the clock ticks on unhindered; back, the room
// reconnects by itself.
void TestConferenceSwitch::joinsThenFollowsTheBroker()
{
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    RoomFixture f;
    Form1 &form = f.startRoom();
    const QString file = broker.writeSettings(QStringLiteral("room-b.ini"), QStringLiteral("room-b"),
                                              QStringLiteral("pw-b"), roomLines());
    Joined j(f);
    j.conference.joinAtLaunch(file);
    QVERIFY(j.conference.isJoined());
    QTRY_COMPARE_WITH_TIMEOUT(j.markText(), QStringLiteral("暗号化なしで接続中"), 2000);
    QVERIFY(f.action("LeaveConferenceAction")->isEnabled());
    QVERIFY(shownBoxes(form, "ConferenceNotice").isEmpty());
    QVERIFY(form.rect().contains(j.mark()->geometry()));
    QCOMPARE(j.mark()->textFormat(), Qt::PlainText);

    // The window's own one-second timer runs through the outage.
    f.click("Command1");
    const Int16 t0 = f.state().t;
    broker.kill();
    const qint64 gap = longestGapWhileRunning(2500);
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    QVERIFY(f.state().t >= t0 + 2);
    QVERIFY2(j.markText().startsWith(QStringLiteral("本部に未接続（")), qPrintable(j.markText()));
    QVERIFY(j.markText().contains(QStringLiteral("秒後に再接続）")));
    QVERIFY(shownBoxes(form, "ConferenceNotice").isEmpty()); // waiting is no refusal

    QVERIFY2(broker.start(), qPrintable(broker.log()));
    QTRY_COMPARE_WITH_TIMEOUT(j.markText(), QStringLiteral("暗号化なしで接続中"), 35000);
}

void TestConferenceSwitch::refusedOnceToldOnce_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("told");
    QTest::newRow("wrong password") << false << QStringLiteral("パスワード");
    QTest::newRow("wrong CA") << true << QStringLiteral("証明書");
}

// A refusal is final: one notice that says what to do, the mark says the
// room cannot connect, and no further notice comes.
void TestConferenceSwitch::refusedOnceToldOnce()
{
    QFETCH(bool, tls);
    QFETCH(QString, told);
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}}, {}, tls);
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    RoomFixture f;
    Form1 &form = f.startRoom();
    QString file;
    if (tls) {
        const QString pw = writeText(QDir(f.dir()).filePath(QStringLiteral("pw")), "pw-b\n",
                                     QFile::ReadOwner | QFile::WriteOwner);
        file = writeText(QDir(f.dir()).filePath(QStringLiteral("room.ini")),
                         "[conference]\nhost=127.0.0.1\nport=" + QByteArray::number(broker.port())
                             + "\ntls=true\ncafile=" + broker.otherCaFile().toUtf8() + "\nuser=room-b\npasswordfile="
                             + pw.toUtf8() + "\nid=" + Conference.toUtf8() + "\nroom=" + Room.toUtf8() + "\n");
    } else {
        file = broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room-b"), QStringLiteral("wrong"),
                                    roomLines());
    }
    Joined j(f);
    j.conference.joinAtLaunch(file);
    QTRY_COMPARE_WITH_TIMEOUT(shownBoxes(form, "ConferenceNotice").size(), 1, 5000);
    const QMessageBox *notice = shownBoxes(form, "ConferenceNotice").first();
    QVERIFY2(notice->text().contains(told), qPrintable(notice->text()));
    QVERIFY(notice->text().contains(QStringLiteral("時計はこのまま動きます")));
    QVERIFY(!notice->text().contains(QStringLiteral("pw-b")));
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY2(j.markText().startsWith(QStringLiteral("本部に接続できません")), qPrintable(j.markText()));
    clockRuns(f);
    QTest::qWait(1500);
    QCOMPARE(form.findChildren<QMessageBox *>(QStringLiteral("ConferenceNotice")).size(), 1);
}

// What the organisers send reaches the chair's window as text, markup and
// all, and a later notice takes the place of the one shown.
void TestConferenceSwitch::organisersNoticeIsPlainText()
{
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}, {QStringLiteral("office"), QStringLiteral("pw-o")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    RoomFixture f;
    Form1 &form = f.startRoom();
    Joined j(f);
    j.conference.joinAtLaunch(broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room-b"),
                                                   QStringLiteral("pw-b"), roomLines()));
    QTRY_COMPARE_WITH_TIMEOUT(j.markText(), QStringLiteral("暗号化なしで接続中"), 2000);

    LinkOptions office;
    office.host = QStringLiteral("127.0.0.1");
    office.port = broker.port();
    office.tls = false;
    office.user = QStringLiteral("office");
    office.password = "pw-o";
    office.clientId = QStringLiteral("office-test");
    MqttLink sender(office);
    sender.start();
    QTRY_COMPARE_WITH_TIMEOUT(sender.status().state, LinkState::Connected, 3000);
    const auto send = [&](quint64 serial, const QString &text) {
        RoomNotice n;
        n.text = text;
        n.from = QStringLiteral("本部");
        n.serial = serial;
        n.sentAtMs = QDateTime::currentMSecsSinceEpoch();
        sender.publish(noticeTopic(Conference, Room), roomNoticeMessage(n), false);
    };

    const QString markup = QStringLiteral("<b>休憩</b>を<a href=\"http://x\">5 分</a>延長&amp;");
    send(1, markup);
    QTRY_COMPARE_WITH_TIMEOUT(shownBoxes(form, "OrganiserNotice").size(), 1, 3000);
    QMessageBox *shown = shownBoxes(form, "OrganiserNotice").first();
    QCOMPARE(shown->text(), QStringLiteral("本部より：") + markup);
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    QCOMPARE(shown->windowModality(), Qt::NonModal);
    QCOMPARE(shown->parentWidget(), &form); // the chair's window, not the speaker screen's

    send(2, QStringLiteral("B-2-03 は取り下げになりました"));
    QTRY_COMPARE_WITH_TIMEOUT(shownBoxes(form, "OrganiserNotice").size() == 1
                                  && shownBoxes(form, "OrganiserNotice").first()->text().endsWith(
                                      QStringLiteral("取り下げになりました")),
                              true, 3000);
    QTRY_COMPARE(form.findChildren<QMessageBox *>(QStringLiteral("OrganiserNotice")).size(), 1);
    clockRuns(f);
}

// The join window takes the organisers' settings, tells what is wrong in
// itself, writes [conference] with enabled=true and joins; leaving takes the
// mark away and remembers enabled=false.
void TestConferenceSwitch::joinWindowRemembersAndLeaveForgets()
{
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    RoomFixture f;
    Form1 &form = f.startRoom();
    const QString organisers = broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room-b"),
                                                    QStringLiteral("pw-b"), roomLines());
    const QString options = QDir(f.dir()).filePath(OptionsFileName);
    writeText(options, "[web]\nport=8090\n");
    Joined j(f);
    f.action("JoinConferenceAction")->trigger();
    auto *window = form.findChild<ConferenceJoinWindow *>(QStringLiteral("ConferenceJoinWindow"));
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    auto *problem = window->findChild<QLabel *>(QStringLiteral("ConferenceJoinProblem"));

    // Nothing filled in yet: told in the window, nothing joined or written.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ConferenceJoin")), Qt::LeftButton);
    QVERIFY(problem->isVisible());
    QVERIFY(!problem->text().isEmpty());
    QVERIFY(!j.conference.isJoined());
    QCOMPARE(readConferenceSettings(options).present, false);

    // 読み込む… opens a file chooser beside the clock, never modal.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ConferenceReadFile")), Qt::LeftButton);
    auto *chooser = window->findChild<QFileDialog *>(QStringLiteral("ConferenceFileDialog"));
    QVERIFY(chooser);
    QCOMPARE(chooser->windowModality(), Qt::NonModal);
    chooser->selectFile(organisers);
    QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("ConferenceRoomName"))->text(), Room);
    QCOMPARE(window->findChild<QSpinBox *>(QStringLiteral("ConferencePort"))->value(), int(broker.port()));
    QVERIFY(!window->findChild<QLineEdit *>(QStringLiteral("ConferencePasswordFile"))->text().isEmpty());

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ConferenceJoin")), Qt::LeftButton);
    QVERIFY2(j.conference.isJoined(), qPrintable(problem->text()));
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(j.markText(), QStringLiteral("暗号化なしで接続中"), 2000);
    ConferenceSettingsLoad kept = readConferenceSettings(options);
    QVERIFY(kept.problem.isEmpty());
    QVERIFY(kept.settings.enabled);
    ConferenceSettings expected = readConferenceSettings(organisers).settings;
    expected.enabled = true;
    QCOMPARE(kept.settings, expected);
    QFile written(options);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.contains("port=8090")); // the other groups are kept
    QVERIFY(!bytes.contains("pw-b"));     // the password stays in its own file

    f.action("LeaveConferenceAction")->trigger();
    QVERIFY(!j.conference.isJoined());
    QVERIFY(!f.action("LeaveConferenceAction")->isEnabled());
    QVERIFY(!j.mark()->isVisible());
    // Gone, and said so: the room's retained state is offline at once.
    LinkOptions reader;
    reader.host = QStringLiteral("127.0.0.1");
    reader.port = broker.port();
    reader.tls = false;
    reader.user = QStringLiteral("room-b");
    reader.password = "pw-b";
    reader.clientId = QStringLiteral("reader-test");
    reader.subscriptions = {stateTopic(Conference, Room)};
    MqttLink read(reader);
    std::optional<RoomState> last;
    connect(&read, &MqttLink::received, this, [&](const QString &, const QByteArray &payload) {
        last = parseRoomState(payload).state;
    });
    read.start();
    QTRY_VERIFY_WITH_TIMEOUT(last.has_value(), 3000);
    QVERIFY(!last->online);
    kept = readConferenceSettings(options);
    QVERIFY(!kept.settings.enabled);
    QCOMPARE(kept.settings.room, Room); // for the next join
    clockRuns(f);
}

// The join window over the clock (moved there by the chair) is put away
// while a talk is timed and comes back after Reset.
void TestConferenceSwitch::joinWindowGivesWayToATimedTalk()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    form.setGeometry(0, 0, 1920, 1080);
    QTRY_COMPARE(form.size(), QSize(1920, 1080));
    Joined j(f);
    f.action("JoinConferenceAction")->trigger();
    auto *window = form.findChild<ConferenceJoinWindow *>(QStringLiteral("ConferenceJoinWindow"));
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!coversClock(window, &form)); // shown beside it
    window->move(form.mapToGlobal(QPoint(700, 400)));
    QTRY_VERIFY(coversClock(window, &form));
    f.click("Command1");
    QTRY_VERIFY(window->isMinimized());
    f.click("Command3");
    QVERIFY(window->isMinimized()); // stopped, the talk is still timed
    f.click("Command1");             // Reset
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

void TestConferenceSwitch::markKeepsClearOfTheLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("programme");
    QTest::addColumn<bool>("mustShow");
    QTest::newRow("design size") << QSize(632, 407) << false << true;
    QTest::newRow("design size, with a programme") << QSize(632, 407) << true << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << false << true;
    QTest::newRow("1024x768, with a programme") << QSize(1024, 768) << true << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false << true;
    QTest::newRow("1920x1080, with a programme") << QSize(1920, 1080) << true << true;
}

// The mark, with its longest words, inside the window and over none of its
// controls, the programme's strip among them; where there is no room for it
// it stays hidden rather than cover anything.
void TestConferenceSwitch::markKeepsClearOfTheLayout()
{
    QFETCH(QSize, size);
    QFETCH(bool, programme);
    QFETCH(bool, mustShow);
    RoomFixture f;
    Form1 &form = f.startRoom();
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    ProgrammeRoom &room = f.attachProgramme();
    ConferenceMark mark(&form);
    LinkStatus waiting{LinkState::Waiting, QString(), 30000};
    mark.showStatus(waiting, true, true);
    form.Form_Resize();
    // The strip comes up after the window's layout: the mark follows it.
    if (programme) {
        const QString csv = f.writeFile(QStringLiteral("session.csv"),
                                        QStringLiteral("番号,題目,発表者,口演,討論\r\n"
                                                       "B-2-01,深層学習による音声認識の非常に長い題目の例,山田 太郎,12,3\r\n"
                                                       "B-2-02,まとめ,鈴木 花子,12,3\r\n").toUtf8());
        QVERIFY(room.open(csv));
        room.message()->show(QStringLiteral("質疑に移ってください")); // one line more, no layout of the window
    }
    QWidget *strip = form.findChild<QWidget *>(QStringLiteral("ProgrammeStrip"));
    QCOMPARE(!strip->isHidden(), programme);
    if (mustShow)
        QVERIFY(mark.isVisible());
    if (mark.isVisible()) {
        QVERIFY(form.rect().contains(mark.geometry()));
        const QList<QWidget *> controls = form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *w : controls) {
            if (w == &mark || w == strip || w->isWindow() || w->objectName().isEmpty())
                continue;
            QVERIFY2(!w->geometry().intersects(mark.geometry()), qPrintable(w->objectName()));
        }
        // The strip's lines, each as wide as its words.
        const QList<QLabel *> lines = strip->findChildren<QLabel *>();
        for (const QLabel *l : lines) {
            if (!l->isHidden() && !strip->isHidden())
                QVERIFY2(!l->geometry().translated(strip->pos()).intersects(mark.geometry()), qPrintable(l->objectName()));
        }
        QVERIFY(QFontMetrics(mark.font()).horizontalAdvance(mark.text()) <= mark.width());
        QVERIFY(mark.font().pointSizeF() >= 7);
    }
    // Cleared, it is gone.
    mark.clear();
    form.Form_Resize();
    QVERIFY(mark.isHidden());
}

void TestConferenceSwitch::markWording_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("unencrypted");
    QTest::addColumn<bool>("withoutPassword");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("connected") << int(LinkState::Connected) << false << false << QString()
                               << QStringLiteral("本部に接続中");
    QTest::newRow("connected, plain") << int(LinkState::Connected) << true << true << QString()
                                      << QStringLiteral("暗号化なしで接続中");
    QTest::newRow("connected with TLS, no password") << int(LinkState::Connected) << false << true << QString()
                                                     << QStringLiteral("本部に接続中（パスワードなし）");
    QTest::newRow("waiting") << int(LinkState::Waiting) << false << false << QString()
                             << QStringLiteral("本部に未接続（4 秒後に再接続）");
    QTest::newRow("waiting, plain") << int(LinkState::Waiting) << true << false << QString()
                                    << QStringLiteral("本部に未接続（4 秒後に再接続）・暗号化なし");
    QTest::newRow("refused, detail on one line") << int(LinkState::Refused) << false << false
                                                 << QStringLiteral("ユーザー名か\nパスワードが違います")
                                                 << QStringLiteral("本部に接続できません（ユーザー名か パスワードが違います）");
    QTest::newRow("certificate refused") << int(LinkState::TlsFailed) << false << false << QString()
                                         << QStringLiteral("本部に接続できません");
    QTest::newRow("connecting") << int(LinkState::Connecting) << false << false << QString()
                                << QStringLiteral("本部に接続しています…");
}

void TestConferenceSwitch::markWording()
{
    QFETCH(int, state);
    QFETCH(bool, unencrypted);
    QFETCH(bool, withoutPassword);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    const LinkStatus status{LinkState(state), detail, 4000};
    QCOMPARE(ConferenceMark::textFor(status, 4, unencrypted, withoutPassword), text);
}

void TestConferenceSwitch::leavingAHungBrokerKeepsTheClockLive_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("broker stopped with SIGSTOP") << true;
    QTest::newRow("nothing listens on the port") << false;
}

// Joining and leaving a broker that answers nothing, or a port where
// nothing listens, never stalls the window's thread.
void TestConferenceSwitch::leavingAHungBrokerKeepsTheClockLive()
{
    QFETCH(bool, paused);
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}});
    if (paused) {
        QVERIFY2(broker.start(), qPrintable(broker.log()));
        broker.pause();
    }
    const auto resume = qScopeGuard([&] { broker.resume(); });
    RoomFixture f;
    f.startRoom();
    Joined j(f);
    const QString file = broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room-b"),
                                              QStringLiteral("pw-b"), roomLines());
    f.click("Command1");
    const Int16 t0 = f.state().t;
    bool joined = false;
    const qint64 gap = longestGapWhileRunning(2500, [&](qint64 ms) {
        if (ms >= 100 && !joined) {
            joined = true;
            j.conference.joinAtLaunch(file);
            QVERIFY(j.conference.isJoined());
        }
        if (ms >= 1500 && j.conference.isJoined())
            j.conference.leave();
    });
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    QVERIFY(joined && !j.conference.isJoined());
    QVERIFY(f.state().t >= t0 + 2);
    QVERIFY(j.markText().isEmpty());
}

// `tavrin --overview=FILE` with settings that cannot be used: the notice
// says why, and once it is closed the program ends as failed.
void TestConferenceSwitch::overviewAloneThatCannotOpenFails()
{
    QTemporaryDir dir;
    const QString file = writeText(dir.filePath(QStringLiteral("office.ini")), "[conference]\nid=c\n");
    QString told;
    QTimer::singleShot(300, this, [&told] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->objectName() == QStringLiteral("ConferenceNotice") && w->isVisible()) {
                told = qobject_cast<QMessageBox *>(w)->text();
                w->close();
            }
        }
    });
    QCOMPARE(runOverviewAlone(file), 1);
    QVERIFY2(told.startsWith(QStringLiteral("会議全体の一覧を開けませんでした。\n")), qPrintable(told));
    QVERIFY(!told.contains(QStringLiteral("時計"))); // there is no timer to run on
}

// The overview opens beside the timer, which runs on; without settings for
// it, a notice says why and nothing opens.
void TestConferenceSwitch::overviewFromTheMenu()
{
    TestBroker broker({{QStringLiteral("office"), QStringLiteral("pw-o")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    RoomFixture f;
    Form1 &form = f.startRoom();
    Joined j(f);
    const auto overviews = [] {
        int shown = 0;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget *w : windows)
            shown += w->objectName() == QStringLiteral("OverviewWindow") && w->isVisible();
        return shown;
    };
    f.action("OverviewAction")->trigger(); // no [conference] in the options file
    QTRY_COMPARE(shownBoxes(form, "ConferenceNotice").size(), 1);
    QCOMPARE(overviews(), 0);
    QVERIFY(!j.conference.isJoined());

    const QString file = broker.writeSettings(QStringLiteral("office.ini"), QStringLiteral("office"),
                                              QStringLiteral("pw-o"), {QStringLiteral("id=") + Conference});
    j.conference.openOverview(file);
    QTRY_COMPARE(overviews(), 1);
    j.conference.openOverview(file); // again: in place of the first
    QTRY_COMPARE(overviews(), 1);
    QVERIFY(!j.conference.isJoined()); // the office's screen is no room
    clockRuns(f);
}

// Beside a clock that fills its screen there is no free place: the overview
// opens at a size where its tiles can be read and its notice field shows its
// whole hint, inside the screen, covering as little of the clock and the
// controls as that size allows.
void TestConferenceSwitch::overviewBesideAMaximisedClock_data()
{
    QTest::addColumn<QSize>("screenSize");
    QTest::addColumn<bool>("english");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    QTest::newRow("1920x1080, English") << QSize(1920, 1080) << true;
    QTest::newRow("632x407") << QSize(632, 407) << false;
    QTest::newRow("632x407, English") << QSize(632, 407) << true;
}

void TestConferenceSwitch::overviewBesideAMaximisedClock()
{
    QFETCH(QSize, screenSize);
    QFETCH(bool, english);
    const QList<QScreen *> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&](QScreen *s) { return s->geometry().size() == screenSize; });
    QVERIFY(found != screens.end());
    QScreen *screen = *found;
    TestBroker broker({{QStringLiteral("office"), QStringLiteral("pw-o")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    setInterfaceLanguage(english ? Language::English : Language::Japanese);
    RoomFixture f;
    Form1 &form = f.startRoom();
    form.setScreen(screen);
    form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    QTRY_COMPARE(form.frameGeometry().size(), screen->availableGeometry().size());
    Joined j(f);
    j.conference.openOverview(broker.writeSettings(QStringLiteral("office.ini"), QStringLiteral("office"),
                                                   QStringLiteral("pw-o"), {QStringLiteral("id=") + Conference}));
    const auto shownOverview = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("OverviewWindow") && w->isVisible())
                return qobject_cast<OverviewWindow *>(w);
        return static_cast<OverviewWindow *>(nullptr);
    };
    QTRY_VERIFY(shownOverview());
    OverviewWindow *overview = shownOverview();
    QTRY_VERIFY(overview->isVisible());
    const std::unique_ptr<OverviewWindow> closing(overview);
    for (const QString &room : {QStringLiteral("A会場"), QStringLiteral("C会場"), QStringLiteral("D会場")}) {
        RoomState s;
        s.room = room;
        s.clock = QStringLiteral("07:12");
        s.run = RunState::Running;
        overview->model()->take(stateTopic(Conference, room), roomStateMessage(s), 0);
    }
    QTRY_COMPARE(overview->grid()->count(), 3);

    QVERIFY2(screen->geometry().contains(overview->geometry()),
             qPrintable(QStringLiteral("%1x%2").arg(overview->width()).arg(overview->height())));
    const OverviewGrid *grid = overview->grid();
    QVERIFY(grid->width() >= grid->minimumSizeHint().width());
    QVERIFY(grid->height() >= grid->minimumSizeHint().height());
    for (int i = 0; i < grid->count(); ++i) {
        QVERIFY2(grid->tile(i)->width() >= OverviewGrid::LeastTileWidth, qPrintable(QString::number(i)));
        QVERIFY2(grid->tile(i)->height() >= OverviewGrid::LeastTileHeight, qPrintable(QString::number(i)));
    }
    auto *field = overview->findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"));
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const int room = field->width() - 2 * (frame + 2) - field->textMargins().left() - field->textMargins().right();
    QVERIFY2(field->fontMetrics().horizontalAdvance(field->placeholderText()) <= room,
             qPrintable(field->placeholderText()));
    // Never on the run buttons, which the chair needs at every size.
    for (const char *name : {"Command1", "Command2", "Command3", "Command4"}) {
        const QWidget *button = form.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY(button);
        const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(!button->isVisible() || !overview->frameGeometry().intersects(r), name);
    }
    // Where it had to go over the clock, it gives way to a timed talk.
    if (coversClock(overview, &form)) {
        f.click("Command1");
        QTRY_VERIFY(overview->isMinimized());
        f.click("Command3");
        f.click("Command1"); // Reset
        QTRY_VERIFY(!overview->isMinimized());
        QVERIFY(overview->isVisible());
    }
    clockRuns(f);
}

Q_DECLARE_METATYPE(LinkState)

// The mark in English says the whole state where the window leaves it the
// room (a failure's long reason may be cut at its end, as in Japanese), and
// a switch of language while it is shown words it again, the link's reason
// for a refusal with it.
void TestConferenceSwitch::markInEitherLanguage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<LinkState>("state");
    QTest::addColumn<bool>("unencrypted");
    QTest::addColumn<bool>("withoutPassword");
    QTest::addColumn<QString>("english");  // %1: seconds left; ending in "…": its start
    QTest::addColumn<QString>("japanese");
    const QSize design(632, 407);
    const QSize full(1920, 1080);
    QTest::newRow("connected, plain, design size")
        << design << LinkState::Connected << true << true << "Connected, unencrypted" << "暗号化なしで接続中";
    QTest::newRow("connected without a password, design size")
        << design << LinkState::Connected << false << true << "Connected to the organisers (no password)"
        << "本部に接続中（パスワードなし）";
    QTest::newRow("connecting, design size")
        << design << LinkState::Connecting << false << false << "Connecting to the organisers…" << "本部に接続しています…";
    QTest::newRow("waiting, plain, design size")
        << design << LinkState::Waiting << true << false << "Not connected to the organisers (retry in %1 s) · unencrypted"
        << "本部に未接続（%1 秒後に再接続）・暗号化なし";
    QTest::newRow("waiting, 1920x1080")
        << full << LinkState::Waiting << false << false << "Not connected to the organisers (retry in %1 s)"
        << "本部に未接続（%1 秒後に再接続）";
    QTest::newRow("refused, the link's reason, 1920x1080")
        << full << LinkState::Refused << false << false
        << "Cannot connect to the organisers (The organisers' server refused…"
        << "本部に接続できません（ユーザー名かパスワードが違うため…";
}

void TestConferenceSwitch::markInEitherLanguage()
{
    QFETCH(QSize, size);
    QFETCH(LinkState, state);
    QFETCH(bool, unencrypted);
    QFETCH(bool, withoutPassword);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    RoomFixture f;
    Form1 &form = f.startRoom();
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    LinkStatus status;
    status.state = state;
    status.nextTryInMs = 600000;
    if (state == LinkState::Refused) // as the link words it
        status.wording = [] {
            return QCoreApplication::translate("MqttLink", "ユーザー名かパスワードが違うため、本部のサーバーに断られました。");
        };
    ConferenceMark mark(&form);
    const auto shows = [&](const QString &expected) {
        const QString text = mark.text();
        if (expected.endsWith(QChar(0x2026)))
            return text.startsWith(expected.chopped(1));
        if (!expected.contains(QLatin1String("%1")))
            return text == expected;
        return text == expected.arg(600) || text == expected.arg(599);
    };
    setInterfaceLanguage(Language::English);
    mark.showStatus(status, unencrypted, withoutPassword);
    form.Form_Resize();
    QVERIFY(mark.isVisible());
    QVERIFY2(shows(english), qPrintable(mark.text()));
    QVERIFY2(japaneseLeft(mark.text()).isEmpty(), qPrintable(mark.text()));
    QVERIFY(QFontMetrics(mark.font()).horizontalAdvance(mark.text()) <= mark.width());

    // The widgets hear of it through the event loop, as in the program.
    setInterfaceLanguage(Language::Japanese);
    QTRY_VERIFY2(shows(japanese), qPrintable(mark.text()));
    setInterfaceLanguage(Language::English);
    QTRY_VERIFY2(shows(english), qPrintable(mark.text()));
}

// A chair who reads no Japanese: the menu's entries, the join window and
// what it says of the organisers' file, the mark and the organisers' notice
// in English, with nothing Japanese but the room's name and the organisers'
// own words; a switch while they are shown words them again, both ways.
void TestConferenceSwitch::roomInEnglish()
{
    TestBroker broker({{QStringLiteral("room-b"), QStringLiteral("pw-b")}, {QStringLiteral("office"), QStringLiteral("pw-o")}});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    const QString organisers = broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room-b"),
                                                    QStringLiteral("pw-b"), roomLines());
    setInterfaceLanguage(Language::English);
    RoomFixture f;
    Form1 &form = f.startRoom();
    Joined j(f);
    const auto entries = [&] {
        return QStringList{f.action("JoinConferenceAction")->text(), f.action("LeaveConferenceAction")->text(),
                           f.action("OverviewAction")->text()};
    };
    const QStringList english{"Join the conference…", "Leave the conference", "Conference overview…"};
    QCOMPARE(entries(), english);

    f.action("JoinConferenceAction")->trigger();
    auto *window = form.findChild<ConferenceJoinWindow *>(QStringLiteral("ConferenceJoinWindow"));
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ConferenceReadFile")), Qt::LeftButton);
    auto *chooser = window->findChild<QFileDialog *>(QStringLiteral("ConferenceFileDialog"));
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Read the organisers' settings file"));
    chooser->selectFile(organisers);
    QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
    auto *line = window->findChild<QLabel *>(QStringLiteral("ConferenceJoinProblem"));
    QCOMPARE(line->text(), QStringLiteral("Read \"%1\". Check the settings and press \"Join\".").arg(organisers));
    // The window's own widgets, not those of a file chooser standing by.
    const auto own = [&](auto *type) {
        using Widget = std::remove_pointer_t<decltype(type)>;
        QList<Widget *> list;
        for (Widget *w : window->findChildren<Widget *>())
            if (w->window() == window)
                list << w;
        return list;
    };
    const auto windowTexts = [&] {
        QStringList texts{window->windowTitle()};
        for (const QLabel *l : own((QLabel *)nullptr))
            texts << l->text();
        for (const QAbstractButton *b : own((QAbstractButton *)nullptr))
            texts << b->text() << b->toolTip();
        for (const QLineEdit *e : own((QLineEdit *)nullptr))
            texts << e->placeholderText();
        return texts;
    };
    QTRY_VERIFY(window->isVisible());
    for (const QString &text : windowTexts())
        QVERIFY2(japaneseLeft(text, {Room}).isEmpty(), qPrintable(text));
    for (const QAbstractButton *b : own((QAbstractButton *)nullptr))
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (const QLabel *l : own((QLabel *)nullptr))
        QVERIFY2(l->wordWrap() || QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width(),
                 qPrintable(l->text()));

    setInterfaceLanguage(Language::Japanese);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("会議全体に参加"));
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("ConferenceJoin"))->text(), QStringLiteral("参加"));
    QCOMPARE(line->text(), QStringLiteral("「%1」を読み込みました。内容を確かめて「参加」を押してください。").arg(organisers));
    QCOMPARE(entries(), (QStringList{"会議全体に参加…", "会議から退出", "会議全体の一覧…"}));
    setInterfaceLanguage(Language::English);
    QTRY_COMPARE(window->findChild<QLabel *>(QStringLiteral("ConferenceRoomNameLabel"))->text(), QStringLiteral("Room name:"));

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ConferenceJoin")), Qt::LeftButton);
    QVERIFY2(j.conference.isJoined(), qPrintable(line->text()));
    QTRY_COMPARE_WITH_TIMEOUT(j.markText(), QStringLiteral("Connected, unencrypted"), 2000);

    LinkOptions office;
    office.host = QStringLiteral("127.0.0.1");
    office.port = broker.port();
    office.tls = false;
    office.user = QStringLiteral("office");
    office.password = "pw-o";
    office.clientId = QStringLiteral("office-test");
    MqttLink sender(office);
    sender.start();
    QTRY_COMPARE_WITH_TIMEOUT(sender.status().state, LinkState::Connected, 3000);
    RoomNotice n;
    n.text = QStringLiteral("休憩を 5 分短くしてください");
    n.from = OrganisersSender;
    n.serial = 1;
    sender.publish(noticeTopic(Conference, Room), roomNoticeMessage(n), false);
    QTRY_COMPARE_WITH_TIMEOUT(shownBoxes(form, "OrganiserNotice").size(), 1, 3000);
    QMessageBox *notice = shownBoxes(form, "OrganiserNotice").first();
    QCOMPARE(notice->text(), QStringLiteral("From the organisers: 休憩を 5 分短くしてください"));
    QCOMPARE(notice->windowTitle(), QStringLiteral("Notice from the organisers"));

    setInterfaceLanguage(Language::Japanese);
    QTRY_COMPARE(j.markText(), QStringLiteral("暗号化なしで接続中"));
    QTRY_COMPARE(notice->windowTitle(), QStringLiteral("本部からのお知らせ"));
    QCOMPARE(notice->text(), QStringLiteral("From the organisers: 休憩を 5 分短くしてください")); // as shown
    setInterfaceLanguage(Language::English);
    QTRY_COMPARE(j.markText(), QStringLiteral("Connected, unencrypted"));
    QCOMPARE(entries(), english);
    clockRuns(f);
}

QTEST_MAIN(TestConferenceSwitch)
#include "tst_conferenceswitch.moc"
