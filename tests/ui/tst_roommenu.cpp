/*
 * Drives the room window through its right-click menu and checks the options file and the help
 * against it. Where a test needs an options file, it is put in the fixture's folder before
 * startRoom, because the room reads its choices at start. Actions are then triggered by name, or
 * the menu is opened with rightClick and looked at through openMenu. Saved choices are read back
 * with a separate QSettings or OptionsFile, as a next start would. The last test collects menu
 * entries, keys and option names and looks for them in the shipped help.
 */
#include "fonts.h"
#include "language.h"
#include "languageswitch.h"
#include "options.h"
#include "programmefile.h"
#include "roomfixture.h"
#include "talklog.h"
#include "webswitch.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>

class TestRoomMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup();
    void opensOnTheBlackAreaOnly_data();
    void opensOnTheBlackAreaOnly();
    void untouchedOptionsWriteNoFile();
    void choicesAreKeptForTheNextStart();
    void badOptionsFileStartsWithDefaults_data();
    void badOptionsFileStartsWithDefaults();
    void aSavedScreenThatIsNotConnectedIsListedAsSuch();
    void theHelpTellsWhatTheRoomHas_data();
    void theHelpTellsWhatTheRoomHas();
};

namespace {

QMenu *openMenu()
{
    // Null when no popup is open or the popup is not a menu, so callers can compare it with
    // nullptr.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void rightClick(QWidget *w, QPoint pos)
{
    // Handled before sendEvent returns, so openMenu can be asked on the next line; a menu shown
    // with a blocking exec would hold the test here. An event the widget ignores goes on to its
    // parent, as with a real click.
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
}

} // namespace

void TestRoomMenu::cleanup()
{
    // Runs after each row, failed ones too: a menu left open would be found by the next row's
    // openMenu.
    if (QMenu *m = openMenu())
        m->close();
}

void TestRoomMenu::opensOnTheBlackAreaOnly_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    QTest::newRow("black area of the window") << "Form1" << true;
    QTest::newRow("the clock") << "Label3" << true;
    QTest::newRow("the talk banner") << "Label17" << true;
    QTest::newRow("a button") << "Command1" << false;
    QTest::newRow("a check box") << "Check2" << false;
    // The box has no menu of its own and passes the click on to the window.
    QTest::newRow("a minute box") << "Text1" << false;
}

void TestRoomMenu::opensOnTheBlackAreaOnly()
{
    QFETCH(QString, target);
    QFETCH(bool, opens);
    RoomFixture f;
    Form1 &form = f.startRoom();
    QWidget *w = target == QLatin1String("Form1") ? &form : f.find(target.toLatin1().constData());
    const QPoint pos = w == &form ? QPoint(form.width() - 20, form.height() / 2) : w->rect().center();
    rightClick(w, pos);
    QCOMPARE(openMenu() != nullptr, opens);
    if (opens) {
        QStringList entries;
        for (QAction *a : openMenu()->actions())
            if (!a->isSeparator())
                entries << a->text();
        QCOMPARE(entries, QStringList({"話者用画面を表示", "話者用画面の表示先", "全画面表示", "起動時に全画面表示",
                                       "口演の記録を Tavrin-log.csv に残す"}));
    }
    QCOMPARE(f.find("Command1")->geometry(), QRect(315, 30, 73, 33)); // the top strip stays
}

// Opening and closing the menu, using the clock and closing the window are no choices, so neither
// the options file nor the log may appear.
void TestRoomMenu::untouchedOptionsWriteNoFile()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    rightClick(&form, QPoint(form.width() - 20, form.height() / 2));
    QVERIFY(openMenu());
    openMenu()->close();
    f.run(QStringLiteral("1...3.1"));
    form.close();
    QVERIFY(!QFile::exists(f.dir() + "/" + OptionsFileName));
    QVERIFY(!QFile::exists(f.dir() + "/" + TalkLogFileName));
}

void TestRoomMenu::choicesAreKeptForTheNextStart()
{
    RoomFixture f;
    f.startRoom();
    f.action("TalkLogAction")->trigger();
    f.action("FullScreenAtStartAction")->trigger();
    f.action("SpeakerScreenAction")->trigger();
    QVERIFY(f.room().speaker()->isOpen());
    const QString ini = f.dir() + "/" + OptionsFileName;
    // Opened while the room is still running, so the groups can be there only if a trigger saves
    // at once and not at closing.
    QSettings written(ini, QSettings::IniFormat);
    QCOMPARE(written.childGroups(), QStringList({"log", "speaker", "window"}));

    // Another feature's group, written by its own code, survives our writes.
    written.setValue("web/port", 8080);
    // Puts web/port on disk before the next trigger makes the room write the file again.
    written.sync();
    // The second trigger turns the log off again while the two other choices stay on, so the load
    // below must tell a changed choice from kept ones.
    f.action("TalkLogAction")->trigger();

    const OptionsLoad next = OptionsFile(f.dir()).load();
    QVERIFY(next.problem.isEmpty());
    QVERIFY(!next.options.logTalks);
    QVERIFY(next.options.fullScreen);
    QVERIFY(next.options.speakerOpen);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("web/port").toInt(), 8080);
}

void TestRoomMenu::badOptionsFileStartsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: a folder stands in its place
    QTest::addColumn<bool>("reported");
    QTest::newRow("unreadable: a folder of that name") << QByteArray() << true;
    QTest::newRow("values that are no choice")
        << QByteArray("[window]\nfullscreen=perhaps\n[log]\nenabled=2\n") << true;
    // The length is passed because the first byte is zero: taken as a C string the array would be
    // empty and choose the folder case instead. These bytes start the room on its defaults without
    // a notice.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[\x01=\x02\n\x80\x81", 12) << false;
}

void TestRoomMenu::badOptionsFileStartsWithDefaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reported);
    RoomFixture f;
    const QString ini = f.dir() + "/" + OptionsFileName;
    if (bytes.isEmpty()) {
        QVERIFY(QDir(f.dir()).mkdir(OptionsFileName));
    } else {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Form1 &form = f.startRoom();
    f.room().showWindow();
    QVERIFY(form.isVisible());
    QVERIFY(!form.isFullScreen());
    QVERIFY(!f.room().speaker()->isOpen());
    QVERIFY(!f.room().talkLog()->isEnabled());
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("OptionsNotice"));
    // Checked in both directions: a reported row must have a notice, and the garbage row must have
    // none.
    QCOMPARE(notice != nullptr, reported);
    if (notice) {
        QVERIFY(notice->text().contains(OptionsFileName));
        QVERIFY(!notice->isModal());
    }
    f.run(QStringLiteral("1..")); // the clock runs
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
}

// The saved name must survive a start without that screen: listed as not connected, still the
// checked entry, and still in the file afterwards.
void TestRoomMenu::aSavedScreenThatIsNotConnectedIsListedAsSuch()
{
    // The projector chosen yesterday, not plugged in this morning.
    RoomFixture f;
    QFile file(f.dir() + "/" + OptionsFileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[speaker]\nscreen=HDMI-9\nopen=true\n");
    file.close();
    Form1 &form = f.startRoom();
    f.room().showWindow();
    auto *screens = f.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("SpeakerScreenMenu"));
    QVERIFY(screens);
    // The order shown is automatic, the connected screens, the missing one, then the entry for
    // opening on connection. A screen of 1920 by 1080 is captioned with its name and 1920×1080 in
    // full-width brackets.
    QStringList expected({"自動（メインウィンドウのない最初の画面）"});
    for (const QScreen *s : QGuiApplication::screens())
        expected << s->name() + "（" + QString::number(s->geometry().width()) + "×"
                + QString::number(s->geometry().height()) + "）";
    expected << "HDMI-9（未接続）" << "選んだ画面が接続されたら自動で表示";
    // Opened five times, since entries added again at each opening, or a check mark lost on the
    // way, would not show the first time.
    for (int opening = 0; opening < 5; ++opening) {
        rightClick(&form, QPoint(form.width() - 20, form.height() / 2));
        QVERIFY(openMenu());
        QStringList entries;
        QStringList checked;
        for (QAction *a : screens->actions()) {
            if (a->isSeparator())
                continue;
            entries << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(entries, expected);
        QCOMPARE(checked, QStringList({"HDMI-9（未接続）"}));
        openMenu()->close();
    }
    f.run(QStringLiteral("1..")); // the clock runs
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
    // Neither the start nor the run may replace the saved name.
    QCOMPARE(OptionsFile(f.dir()).load().options.speakerScreen, QStringLiteral("HDMI-9"));
}

namespace {

// Depth first: a submenu's title is followed by its own entries, so the list is flat and holds
// names from all levels.
QStringList entriesOf(const QMenu *menu)
{
    QStringList entries;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *a : actions) {
        if (a->isSeparator())
            continue;
        entries << a->text();
        if (a->menu())
            entries << entriesOf(a->menu());
    }
    return entries;
}

} // namespace

void TestRoomMenu::theHelpTellsWhatTheRoomHas_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("words"); // what only this language's help says so
    QTest::newRow("Japanese help") << "Tavrin.HLP" << false << QStringList{"N、P", "546 分"};
    QTest::newRow("English help") << "Tavrin-en.HLP" << true
                                  << QStringList{"N, P", "546 minutes", "tavrin --language=en", "[interface]"};
}

// The help shipped with the program is its full help, in each language:
// every entry of the menu, every key, the log's columns, the options file's
// keys and the command line, in the words the window uses in that language.
void TestRoomMenu::theHelpTellsWhatTheRoomHas()
{
    QFETCH(QString, helpFile);
    QFETCH(bool, english);
    QFETCH(QStringList, words);
    // Set before the fixture is built, so the window and its menu take their words in this
    // language.
    setInterfaceLanguage(english ? Language::English : Language::Japanese);
    // Declared before the fixture, so it runs after the window is gone, and also when a failed
    // QVERIFY leaves the function early; later rows start from Japanese.
    const auto japanese = qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
    QFile file(QStringLiteral(TAVRIN_ASSETS_DIR "/") + helpFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QTextDocument document;
    document.setHtml(html);
    const QString help = document.toPlainText();

    RoomFixture f;
    Form1 &form = f.startRoom();
    f.attachProgramme();
    // The web and language entries are added from outside the room's menu, so both must be in
    // before entriesOf reads it.
    WebSwitch web(&form, f.dir());
    web.addMenuEntries(f.room().menu()->menu());
    LanguageSwitch languages(&f.room());
    languages.addMenuEntries(f.room().menu()->menu());
    QStringList wanted = entriesOf(f.room().menu()->menu());
    // This machine's screens, each named with its size, are no words of the help.
    wanted.removeIf([](const QString &entry) { return entry.contains(QChar(0x00D7)); });
    // An entry without its English yet shows in Japanese, which texts_complete
    // fails on; the English help names entries by their English.
    if (english) {
        static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
        wanted.removeIf([](const QString &entry) { return entry.contains(japanese); });
    }
    wanted << "PageDown" << "PageUp" << "F1" << "F2" << "F11" << "Escape" << OptionsFileName << TalkLogFileName
           << "tavrin --serve" << "tavrin --serve=8090" << "tavrin --help" << "tavrin --version"
           << "tavrin --programme" << ProgrammeFileName << words;
    // Drops the header's first three bytes and its line end, so that the first and last column
    // names are looked for without them.
    wanted << QString::fromUtf8(talkLogHeader().mid(3).trimmed()).split(QLatin1Char(','));
    // A key is looked for in two pieces: "web/port" asks for [web] and for port inside code tags.
    for (const QString &key : {OptionKey::SpeakerOpen, OptionKey::SpeakerScreen, OptionKey::SpeakerAlways,
                               OptionKey::FullScreen, OptionKey::LogTalks, QStringLiteral("web/enabled"),
                               QStringLiteral("web/port"), QStringLiteral("web/address"), OptionKey::ProgrammeFile,
                               OptionKey::ProgrammeOnSpeaker, OptionKey::DiscussionShare})
        wanted << QStringLiteral("[%1]").arg(key.section(QLatin1Char('/'), 0, 0))
               << QStringLiteral("<code>%1</code>").arg(key.section(QLatin1Char('/'), 1));
    // Plain text has no tags, so the names in code tags can be found in the HTML alone; words
    // broken up by tags or written with entities are found in the plain text.
    for (const QString &w : std::as_const(wanted))
        QVERIFY2(help.contains(w) || html.contains(w), qPrintable(helpFile + QStringLiteral(": ") + w));
    // The button is "?"; the minutes are told as a limit, not as a range of
    // signed numbers; the count no longer starts again after an hour.
    for (const QString &stale : {QStringLiteral("？"), QStringLiteral("-546"), QStringLiteral("一巡"),
                                 QStringLiteral("講演の記録"), QStringLiteral("であり")})
        QVERIFY2(!help.contains(stale), qPrintable(stale));
}

QTEST_MAIN(TestRoomMenu)
#include "tst_roommenu.moc"
