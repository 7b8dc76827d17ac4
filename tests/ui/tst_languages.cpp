#include "broker.h"
#include "conferencelink.h"
#include "conferenceswitch.h"
#include "application.h"
#include "language.h"
#include "languageswitch.h"
#include "linkedview.h"
#include "options.h"
#include "overviewgrid.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "helpviewer.h"
#include "roomfixture.h"
#include "roomstate.h"
#include "textwalk.h"
#include "webswitch.h"
#include "webtestutil.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <memory>

// Every text a chair can see, in both languages: the room built as the
// program builds it, with a programme, the browser view and the conference
// joined, and every window of it open at once, walked by TextWalk in the
// language it was built in, again after a switch to the other language while
// all of it stays shown, and again after the switch back; then started and
// stopped, and with the notice of a failed save. A notice's message keeps
// the language it was shown in until it changes.
class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void walkTellsWhatIsWrong_data();
    void walkTellsWhatIsWrong();
    void everythingShownInEitherLanguage_data();
    void everythingShownInEitherLanguage();

private:
    std::unique_ptr<TestBroker> m_broker;
};

namespace {

const QString Conference = QStringLiteral("walk2027");
const QString Room = QStringLiteral("雪氷会場");

// The chair's own banners, none of them a caption of the program, so that
// allowing them lets no caption pass.
const QStringList Banners = {QStringLiteral("発表中"), QStringLiteral("質疑応答"), QStringLiteral("終了時刻"),
                             QStringLiteral("分経過")};

// A session's programme, its texts the speakers' and organisers' own.
const QByteArray ProgrammeCsv = "\xEF\xBB\xBF"
                                "セッション,雪氷物理 S-1\n"
                                "会場,雪氷会場\n"
                                "開始,13:00\n\n"
                                "番号,開始,題目,発表者,所属,口演（分）,討論（分）\n"
                                "S-1-01,13:00,雪結晶の成長観察,山田 花子,北嶺大学,12,3\n"
                                "S-1-02,13:15,氷河の流動測定,鈴木 一郎,南浜研究所,8,2\n";
const QStringList ProgrammeTexts = {QStringLiteral("雪氷物理 S-1"), QStringLiteral("雪結晶の成長観察"),
                                    QStringLiteral("山田 花子"), QStringLiteral("北嶺大学"),
                                    QStringLiteral("氷河の流動測定"), QStringLiteral("鈴木 一郎"),
                                    QStringLiteral("南浜研究所")};
const QString ScheduleFile = QStringLiteral(SCHEDULE_FIXTURES "/two-days.xml");
// What the organisers write to the chair.
const QString OrganisersWord = QStringLiteral("休憩を延長");
// The other rooms on the organisers' screen.
const QStringList OtherRooms = {QStringLiteral("第1会場"), QStringLiteral("第2会場")};

// The schedule's own texts: its conference's title, rooms, events' titles,
// tracks and speakers.
QStringList scheduleTexts()
{
    QFile file(ScheduleFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(ScheduleFile));
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const auto name = xml.name();
        if (xml.attributes().hasAttribute(QLatin1String("name"))) // a day's room, around its events
            texts << xml.attributes().value(QLatin1String("name")).toString();
        else if (name == QLatin1String("title") || name == QLatin1String("person") || name == QLatin1String("track")
                 || name == QLatin1String("room") || name == QLatin1String("slug"))
            texts << xml.readElementText().simplified();
    }
    texts.removeAll(QString());
    return texts;
}

QStringList userData()
{
    QStringList data = Banners + ProgrammeTexts + scheduleTexts() + OtherRooms;
    data << Room << OrganisersWord << Conference;
    // The language menu names each language in itself.
    data << QStringLiteral("表示言語 / Language") << QStringLiteral("日本語");
    return data;
}

QByteArray settingsFile()
{
    QByteArray bytes = "8,2,1\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n";
    QStringEncoder sjis("windows-31j");
    for (const QString &banner : Banners)
        bytes += QByteArray(sjis.encode(banner)) + "\r\n";
    return bytes;
}

QWidget *shownWindow(const char *name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

QMessageBox *shownNotice(const QWidget &form, const char *name)
{
    const QList<QMessageBox *> boxes = form.findChildren<QMessageBox *>(QString::fromLatin1(name));
    for (QMessageBox *b : boxes)
        if (b->isVisible())
            return b;
    return nullptr;
}

RoomState otherRoom(const QString &room, const QString &clock, BgrColour colour)
{
    RoomState s;
    s.room = room;
    s.clock = clock;
    s.colour = colour;
    s.banners = {colour == Green, colour == Yellow, colour == Red};
    s.run = RunState::Running;
    s.current = {QStringLiteral("S-1-01"), QStringLiteral("山田 花子"), QStringLiteral("雪結晶の成長観察")};
    s.next = {QStringLiteral("S-1-02"), QStringLiteral("鈴木 一郎"), QStringLiteral("氷河の流動測定")};
    s.behindMinutes = 3;
    return s;
}

// The room as the program builds it, every window of it open.
struct Everything
{
    RoomFixture f;
    std::unique_ptr<WebSwitch> web;
    std::unique_ptr<ConferenceSwitch> conference;
    std::unique_ptr<LanguageSwitch> languages;
    std::unique_ptr<HelpViewer> help;
    QPointer<OverviewWindow> overview;
    QList<QMenu *> contextMenus;

    ~Everything()
    {
        qDeleteAll(contextMenus);
        if (overview)
            delete overview;
        help.reset();
        languages.reset();
        conference.reset();
        web.reset();
    }

    void open(TestBroker &broker, QSize size)
    {
        f.writeFile(QStringLiteral("Tavrin.cfg"), settingsFile());
        for (const char *bell : {"Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav"})
            QVERIFY(QFile::copy(QStringLiteral(TAVRIN_ASSETS_DIR "/") + bell, f.dir() + '/' + bell));
        writeWebOptions(QDir(f.dir()).filePath(OptionsFileName), false, freeLoopbackPort());
        Form1 &form = f.startRoom();
        form.resize(size);
        ProgrammeRoom &programme = f.attachProgramme();
        web = std::make_unique<WebSwitch>(&form, f.dir());
        web->attachProgramme(programme.session(), programme.message(), [&programme] { return programme.nextTalk(); });
        web->addMenuEntries(f.room().menu()->menu());
        conference = std::make_unique<ConferenceSwitch>(&form, f.dir());
        conference->attachProgramme(programme.session());
        conference->addMenuEntries(f.room().menu()->menu());
        languages = std::make_unique<LanguageSwitch>(&f.room());
        languages->addMenuEntries(f.room().menu()->menu());
        // The bells' plug-in is not beside this test: the channels tell so.
        QTRY_VERIFY(shownNotice(form, "BellNotice"));

        QVERIFY(programme.open(f.writeFile(QStringLiteral("session.csv"), ProgrammeCsv)));
        emit f.room().menu()->menu()->aboutToShow(); // the entries follow what is there as it opens
        f.action("ProgrammeWindowAction")->trigger();
        QTRY_VERIFY(shownWindow("ProgrammeWindow"));
        // Qt's own file dialog, as the menu's プログラムを開く… opens it.
        programme.chooseFile();
        QTRY_VERIFY(form.findChild<QWidget *>(QStringLiteral("ProgrammeFileDialog")));
        f.action("SpeakerScreenAction")->trigger();
        QTRY_VERIFY(f.room().speaker()->isOpen());
        // A schedule asks for its slot; the programme shown stays meanwhile.
        QFile xml(ScheduleFile);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        programme.open(f.writeFile(QStringLiteral("schedule.xml"), xml.readAll()));
        QTRY_VERIFY(form.findChild<QDialog *>(QStringLiteral("ScheduleDialog")));

        web->setEnabledByUser(true);
        QVERIFY(web->isOn());
        emit f.room().menu()->menu()->aboutToShow();
        f.action("WebAddressesAction")->trigger();
        QTRY_VERIFY(shownWindow("WebAddresses"));

        const QStringList room = {QStringLiteral("id=") + Conference, QStringLiteral("room=") + Room};
        conference->joinAtLaunch(broker.writeSettings(QStringLiteral("room.ini"), QStringLiteral("room7"),
                                                      QStringLiteral("pw-r"), room));
        QTRY_VERIFY(conference->isJoined());
        conference->showJoinWindow();
        QTRY_VERIFY(form.findChild<QWidget *>(QStringLiteral("ConferenceJoinWindow")));
        conference->openOverview(broker.writeSettings(QStringLiteral("office.ini"), QStringLiteral("office7"),
                                                      QStringLiteral("pw-o"), {QStringLiteral("id=") + Conference}));
        QTRY_VERIFY(shownWindow("OverviewWindow"));
        overview = qobject_cast<OverviewWindow *>(shownWindow("OverviewWindow"));
        QVERIFY(overview);
        overview->model()->take(stateTopic(Conference, OtherRooms[0]),
                                roomStateMessage(otherRoom(OtherRooms[0], QStringLiteral("07:12"), Green)), 0);
        overview->model()->take(stateTopic(Conference, OtherRooms[1]),
                                roomStateMessage(otherRoom(OtherRooms[1], QStringLiteral("01:30"), Red)), 0);
        QTRY_COMPARE(overview->grid()->count(), 3); // the two and this room, through the broker
        overview->findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"))->setText(OrganisersWord);
        overview->sendNotice();
        QTRY_VERIFY_WITH_TIMEOUT(shownNotice(form, "OrganiserNotice"), 5000);

        help = std::make_unique<HelpViewer>();
        help->setObjectName(QStringLiteral("HelpViewer"));
        help->resize(600, 400);
        help->showFile(QDir(f.dir()).filePath(QStringLiteral("no-such-help.HLP")));
        help->show();
    }

    // Qt's own menus of the minute box and the help's text, made anew each
    // time they open, as a right click makes them.
    void makeContextMenus()
    {
        qDeleteAll(contextMenus);
        contextMenus = {f.find<QLineEdit>("Text1")->createStandardContextMenu(), help->createStandardContextMenu()};
    }

    // A save that fails: the settings file's name taken by a folder.
    void failSave()
    {
        QVERIFY(QFile::remove(QDir(f.dir()).filePath(QStringLiteral("Tavrin.cfg"))));
        QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("Tavrin.cfg")));
        f.click("Command4");
        QTRY_VERIFY(shownNotice(f.form(), "SaveNotice"));
    }
};

// The window's captions: in Japanese those of the design, byte for byte; in
// English the run buttons' words every English text of the program uses.
struct Caption
{
    const char *name;
    const char *japanese;
    const char *english; // nullptr: any English the walk lets pass
};
const Caption Captions[] = {
    {"Label1", "口演時間", nullptr},  {"Label2", "討論時間", nullptr}, {"Label7", "合計", nullptr},
    {"Label4", "分", nullptr},        {"Label5", "分", nullptr},       {"Label8", "分", nullptr},
    {"Label10", "＋", nullptr},       {"Label12", "＝", nullptr},      {"Command4", "終了", "Exit"},
    {"Command2", "?", "?"},
    {"Check1", "口演時間終了の１分前に予鈴", nullptr},                 {"Check2", "カウントダウンで表示", nullptr},
};
const char *const RoomMenuEntries[][2] = {
    {"SpeakerScreenAction", "話者用画面を表示"},        {"FullScreenAction", "全画面表示"},
    {"FullScreenAtStartAction", "起動時に全画面表示"},  {"TalkLogAction", "口演の記録を Tavrin-log.csv に残す"},
    {"JoinConferenceAction", "会議全体に参加…"},       {"LeaveConferenceAction", "会議から退出"},
    {"OverviewAction", "会議全体の一覧…"},
};

// The run buttons in Ready, and once started and stopped.
const Caption ReadyButtons[] = {{"Command1", "開始", "Start"}, {"Command3", "停止", "Stop"}};
const Caption StoppedButtons[] = {{"Command1", "リセット", "Reset"}, {"Command3", "継続", "Continue"}};

QStringList captionProblems(RoomFixture &f, Language language)
{
    QStringList problems;
    const auto compare = [&](const QString &what, const QString &shown, const char *expected) {
        if (expected && shown != QString::fromUtf8(expected))
            problems << QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(what, shown, QString::fromUtf8(expected));
    };
    const bool japanese = language == Language::Japanese;
    const bool stopped = f.state().t > 0;
    for (const Caption &c : Captions)
        compare(QString::fromLatin1(c.name), f.text(c.name), japanese ? c.japanese : c.english);
    for (const Caption &c : stopped ? StoppedButtons : ReadyButtons)
        compare(QString::fromLatin1(c.name), f.text(c.name), japanese ? c.japanese : c.english);
    if (japanese) {
        compare(QStringLiteral("Form1's title"), f.form().windowTitle(), "学会タイマー　Tavrin   ver. 1.3");
        for (const auto &entry : RoomMenuEntries)
            compare(QString::fromLatin1(entry[0]), f.action(entry[0])->text(), entry[1]);
    }
    return problems;
}

// A notice's message stays as it was shown until it changes: the messages
// of the notices open now.
QStringList shownMessages()
{
    QStringList messages;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets)
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            messages << box->text() << box->informativeText();
    messages.removeAll(QString());
    return messages;
}

// Every problem on a line of its own (a failure's message is cut short),
// then the count for the failure.
QByteArray report(const QStringList &problems)
{
    for (const QString &p : problems)
        qInfo("%s", qPrintable(p));
    return QStringLiteral("%1 problems, each above").arg(problems.size()).toUtf8();
}

Language other(Language language)
{
    return language == Language::English ? Language::Japanese : Language::English;
}

} // namespace

void TestLanguages::initTestCase()
{
    prepareApplication(); // the style and the faces, as the program sets them
    provideWebSharing();
    plugins::provide(ConferencePluginName, ConferencePluginEntry, reinterpret_cast<QFunctionPointer>(&openConferenceLink));
    m_broker = std::make_unique<TestBroker>(QList<TestBroker::User>{{QStringLiteral("room7"), QStringLiteral("pw-r")},
                                                                    {QStringLiteral("office7"), QStringLiteral("pw-o")}});
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
}

void TestLanguages::cleanup()
{
    setInterfaceLanguage(Language::Japanese);
}

// The walk itself, on small windows of its own: each row a fault it must
// name, or a text it must let pass.
void TestLanguages::walkTellsWhatIsWrong_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("named");
    const int ja = int(Language::Japanese), en = int(Language::English);
    QTest::newRow("a Japanese caption in English") << en << QStringLiteral("Stop 停止") << 300 << QStringLiteral("停止");
    QTest::newRow("full-width brackets in English") << en << QStringLiteral("File 「x」") << 300 << QStringLiteral("「");
    QTest::newRow("the user's banner in English") << en << QStringLiteral("Talk: 発表中") << 300 << QString();
    QTest::newRow("a caption beside user data") << en << QStringLiteral("発表中です") << 300 << QStringLiteral("発表中です");
    QTest::newRow("an English word in Japanese") << ja << QStringLiteral("ファイルを Open") << 300 << QStringLiteral("Open");
    QTest::newRow("file names and acronyms in Japanese") << ja << QStringLiteral("Tavrin.cfg を CSV で保存") << 300
                                                         << QString();
    QTest::newRow("cut off") << en << QStringLiteral("Discussion time") << 30 << QStringLiteral("cut off");
    QTest::newRow("fits") << en << QStringLiteral("Talk") << 200 << QString();
}

void TestLanguages::walkTellsWhatIsWrong()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, named);
    QWidget window;
    window.setObjectName(QStringLiteral("WalkedWindow"));
    window.resize(400, 100);
    auto *label = new QLabel(text, &window);
    label->setObjectName(QStringLiteral("WalkedLabel"));
    label->setGeometry(10, 10, width, 30);
    auto *button = new QPushButton(text, &window);
    button->setObjectName(QStringLiteral("WalkedButton"));
    button->setGeometry(10, 50, width, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList problems = TextWalk(Language(language), userData()).problems();
    QStringList ours;
    for (const QString &p : problems)
        if (p.startsWith(QLatin1String("WalkedWindow")))
            ours << p;
    if (named.isEmpty()) {
        QVERIFY2(ours.isEmpty(), report(ours).constData());
        return;
    }
    // The label and the button, each named with its window and class.
    ours.sort();
    QCOMPARE(ours.size(), 2);
    for (const QString &p : ours)
        QVERIFY2(p.contains(named), qPrintable(p));
    QVERIFY2(ours[0].startsWith(QLatin1String("WalkedWindow > WalkedButton (QPushButton)"))
                 && ours[1].startsWith(QLatin1String("WalkedWindow > WalkedLabel (QLabel)")),
             report(ours).constData());
}

void TestLanguages::everythingShownInEitherLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::newRow("built in Japanese, full HD") << int(Language::Japanese) << QSize(1920, 1080);
    QTest::newRow("built in English, full HD") << int(Language::English) << QSize(1920, 1080);
    QTest::newRow("built in Japanese, design size") << int(Language::Japanese) << QSize(632, 407);
    QTest::newRow("built in English, design size") << int(Language::English) << QSize(632, 407);
}

void TestLanguages::everythingShownInEitherLanguage()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    const Language built = Language(language);
    setInterfaceLanguage(built);
    Everything room;
    room.open(*m_broker, size);
    if (QTest::currentTestFailed())
        return;

    QStringList problems;
    QStringList first;
    QStringList kept; // the notices' messages shown before the last switch
    // From the room's menu, as the chair switches.
    const auto switchTo = [&](Language language) {
        kept = shownMessages();
        room.f.action(language == Language::English ? "LanguageEnglishAction" : "LanguageJapaneseAction")->trigger();
        // Qt posts the change to every window, and what follows it may be
        // queued behind: the program's event loop hands all of it on at
        // once, as this does.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    };
    const auto walk = [&](Language now, const QString &when) {
        if (interfaceLanguage() != now)
            problems << when + QStringLiteral(": the interface is not in ") + languageCode(now);
        room.makeContextMenus();
        TextWalk walk(now, userData() + kept);
        for (const QString &p : walk.problems() + captionProblems(room.f, now))
            problems << when + QStringLiteral(": ") + p;
        return walk.texts();
    };
    first = walk(built, QStringLiteral("as built"));
    switchTo(other(built));
    walk(other(built), QStringLiteral("switched"));
    switchTo(built);
    const QStringList back = walk(built, QStringLiteral("switched back"));
    // Back in the first language, every text is what it was.
    for (const QString &text : first)
        if (!back.contains(text) && !text.startsWith(QLatin1String("OverviewWindow")))
            problems << QStringLiteral("switched back: not as before: ") + text;

    // Started and stopped: the run buttons' other captions, in both languages.
    room.f.click("Command1");
    room.f.ticks(3);
    room.f.click("Command3");
    walk(built, QStringLiteral("stopped"));
    switchTo(other(built));
    walk(other(built), QStringLiteral("stopped, switched"));
    switchTo(built);
    room.f.click("Command1"); // Reset: ready for Exit

    // The notice of a failed save, in both languages.
    room.failSave();
    walk(built, QStringLiteral("save failed"));
    switchTo(other(built));
    walk(other(built), QStringLiteral("save failed, switched"));

    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), report(problems).constData());
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
