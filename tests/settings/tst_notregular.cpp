/*
 * Puts something other than a regular file at each name the program uses and checks how the
 * program copes. The data function crosses every row of Uses with every kind in AllNotRegular. For
 * each pair the test makes the entry, starts a BlockWatch, performs the one use, checks its
 * result, and at the end checks that the entry is still what it was.
 */
#include "inifile.h"
#include "notregular.h"
#include "options.h"
#include "settingsfile.h"
#include "talklog.h"
#include "websettings.h"

#include <QTemporaryDir>
#include <QTest>

// Every file the program reads or writes, with something at its name that is
// not a regular file: nothing blocks, nothing is written into or through it,
// and where the program tells the user, the reason says what is wrong.
class TestNotRegular : public QObject
{
    Q_OBJECT

private slots:
    void nothingBlocksAndTheReasonIsSaid_data();
    void nothingBlocksAndTheReasonIsSaid();
};

namespace {

// Selects the branch of the switch in the test. It is stored as an int in the data table.
enum class Use { SettingsRead, SettingsSave, OptionsRead, OptionsWrite, LogAppend, WebSettingsRead, PlainRead };

struct UseRow
{
    Use use;
    const char *name;
    QString fileName;
};

// The options file appears for three uses, because the browser view reads it through a function of
// its own that reports no reason.
const UseRow Uses[] = {
    {Use::SettingsRead, "settings file read", SettingsFileName},
    {Use::SettingsSave, "settings file save", SettingsFileName},
    {Use::OptionsRead, "options file read", OptionsFileName},
    {Use::OptionsWrite, "options file write", OptionsFileName},
    {Use::LogAppend, "talk log append", TalkLogFileName},
    {Use::WebSettingsRead, "browser view's options read", OptionsFileName},
    {Use::PlainRead, "bell sound or help page read", QStringLiteral("Tavrin-bell1.wav")},
};

TalkRecord someTalk()
{
    TalkRecord r;
    r.start = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7));
    r.talkMinutes = 12;
    return r;
}

} // namespace

void TestNotRegular::nothingBlocksAndTheReasonIsSaid_data()
{
    QTest::addColumn<int>("use");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("kind");
    // The row title joins the use and the kind, so a failure names the exact pair.
    for (const UseRow &u : Uses) {
        for (const NotRegular kind : AllNotRegular)
            QTest::addRow("%s: %s", u.name, describe(kind)) << int(u.use) << u.fileName << int(kind);
    }
}

void TestNotRegular::nothingBlocksAndTheReasonIsSaid()
{
    QFETCH(int, use);
    QFETCH(QString, fileName);
    QFETCH(int, kind);
    const NotRegular entry = NotRegular(kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Without this check, a kind that could not be made would leave the name free and test the
    // wrong thing.
    QVERIFY(makeNotRegular(path, entry));
    const bool dangling = entry == NotRegular::DanglingLink;
    // Ends before the verb, so the same text matches whichever ending the sentence has.
    const QString notAFile = QStringLiteral("普通のファイルでは");

    // Has to exist before the switch, because the calls to be watched are made there.
    BlockWatch watch(QTest::currentDataTag(), 3000);
    switch (Use(use)) {
    case Use::SettingsRead: {
        TimerState state;
        // A value that no load would give. Seeing 8 afterwards proves that the load filled in the
        // start-up values and did not just leave the state alone.
        state.time1 = 77;
        QCOMPARE(LoadSettings(state, dir.path()).status, LoadResult::Status::Missing);
        QCOMPARE(state.time1, Int16(8));
        break;
    }
    case Use::SettingsSave: {
        TimerState state;
        setStartupValues(state);
        // Asks for a backup as well, so the refusal must hold even when the old entry is to be
        // kept.
        const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, true, dir.path());
        QVERIFY(!saved.ok);
        QVERIFY(saved.oldFileLeft);
        // A save tells three cases apart: a link to nothing, a folder, and any other kind.
        const QString expected = dangling ? QStringLiteral("リンク先がない")
            : entry == NotRegular::Directory ? QStringLiteral("フォルダー") : notAFile;
        QVERIFY2(saved.reason.contains(SettingsFileName) && saved.reason.contains(expected), qPrintable(saved.reason));
        break;
    }
    case Use::OptionsRead: {
        const OptionsLoad loaded = OptionsFile(dir.path()).load();
        QCOMPARE(loaded.options.logTalks, false);
        if (dangling) // as good as missing: a link to a stick not plugged in
            QCOMPARE(loaded.problem, QString());
        else
            QVERIFY2(loaded.problem.contains(OptionsFileName) && loaded.problem.contains(notAFile),
                     qPrintable(loaded.problem));
        break;
    }
    case Use::OptionsWrite: {
        // Only the file's name is required in the reason, since the wording may differ from kind
        // to kind.
        const OptionWrite written = OptionsFile(dir.path()).write(OptionKey::LogTalks, true);
        QVERIFY(!written.ok);
        QVERIFY2(written.reason.contains(OptionsFileName), qPrintable(written.reason));
        break;
    }
    case Use::LogAppend: {
        const AppendResult appended = appendTalk(path, someTalk());
        QVERIFY(!appended.ok);
        const QString expected = dangling ? QStringLiteral("リンク先がありません") : notAFile;
        QVERIFY2(appended.reason.contains(expected), qPrintable(appended.reason));
        break;
    }
    case Use::WebSettingsRead: {
        const WebSettings web = loadWebSettings(path);
        // This reader has no reason to give; falling back to its defaults, with the view disabled,
        // is all that can be seen.
        QCOMPARE(web.enabled, false);
        QCOMPARE(web.port, WebSettings::DefaultPort);
        break;
    }
    case Use::PlainRead: {
        const FileBytes read = readRegularFile(path, 1024 * 1024);
        // A link to nothing counts as a missing file, because following it finds no entry to
        // judge.
        QCOMPARE(read.error, dangling ? FileBytes::Error::Missing : FileBytes::Error::NotRegular);
        QVERIFY(!readErrorText(read.error, 1024 * 1024).isEmpty());
        break;
    }
    }
    // Common to every use, and last, so it sees whatever the use did to the entry or to the target
    // of a link.
    QVERIFY2(stillNotRegular(path, entry), "the entry was changed, or something was made where a link leads");
}

QTEST_GUILESS_MAIN(TestNotRegular)
#include "tst_notregular.moc"
