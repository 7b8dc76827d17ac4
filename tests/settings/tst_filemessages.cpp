/*
 * Checks the English wording of file failures, and that the language of the interface leaves no
 * trace in the files written. Each data row pairs a Failure with fragments of text; messageFor()
 * brings that failure about in a fresh temporary folder through the program's own calls, and
 * failuresToldInEnglish() looks for the fragments in the text it returns. The second test lets
 * runIn() work once per language and compares the resulting files byte by byte. The interface
 * language is shared state, so init() sets English before each test and cleanupTestCase() leaves
 * Japanese behind.
 */
#include "japanesetext.h"
#include "language.h"
#include "options.h"
#include "regularfile.h"
#include "settingsfile.h"
#include "talklog.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>

// The messages about files in English: every failure told in English, with
// its file names and values in place; and the files themselves, which are
// the same bytes whichever language the interface speaks.
class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every data row as well as before every test function, so a test
    // that switches the language cannot affect the next one.
    void init();
    void cleanupTestCase();
    void failuresToldInEnglish_data();
    void failuresToldInEnglish();
    void filesAreTheSameInBothLanguages();
};

namespace {

// Travels through the data table as an int and is cast back in the test, so the type needs no
// registration with Qt's meta-type system.
enum class Failure {
    Missing,
    Pipe,
    TooLarge,
    NotANumber,
    TalkTimeOutOfRange,
    TotalOutOfRange,
    Utf16,
    EmptySettings,
    FolderInTheWay,
    LineBreakInText,
    CharacterShiftJisLacks,
    EveryBackupNameTaken,
    OptionValueBad,
    OptionValuesBad,
    OptionsFileIsAFolder,
    OptionsFolderGone,
    LogIsAPipe,
    LogDanglingLink,
    LogNotice,
};

// Lines for the seven texts that follow the numbers. Appended to faulty number lines, they make
// sure that the numbers are the only thing wrong with the file.
const QByteArray Texts = "Tavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\na\r\nb\r\nc\r\nd\r\n";

// True only if every byte was accepted. Opening with WriteOnly empties an existing file first, and
// the destructor of QFile closes it, so the bytes are on their way before a caller reads the file.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker keeps a file that cannot be opened apart from an empty one when two results are
// compared.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns an empty string unless the load ends as Unreadable, so a file that is accepted by
// mistake fails the test with "no message". The fixture marker is not empty, but holds none of the
// expected fragments, and so shows up in the failure output.
QString loadMessage(const QString &folder, const QByteArray &bytes)
{
    if (!write(QDir(folder).filePath(SettingsFileName), bytes))
        return QStringLiteral("<fixture not written>");
    TimerState state;
    const LoadResult loaded = LoadSettings(state, folder);
    return loaded.status == LoadResult::Status::Unreadable ? unreadableMessage(loaded.error) : QString();
}

// An unexpected success gives an empty string, which the test reports as a missing message.
QString saveReason(const QString &folder, const TimerState &state, bool keepOldFile = false)
{
    const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, keepOldFile, folder);
    return saved.ok ? QString() : saved.reason;
}

TimerState startupState()
{
    TimerState state;
    setStartupValues(state);
    return state;
}

QString optionsProblem(const QString &folder, const QByteArray &bytes)
{
    if (!write(QDir(folder).filePath(OptionsFileName), bytes))
        return QStringLiteral("<fixture not written>");
    return OptionsFile(folder).load().problem;
}

// Fixed values. The cases that use this record expect the append to be refused, so it only has to
// be a plausible talk.
TalkRecord talk()
{
    TalkRecord r;
    r.start = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7));
    r.talkMinutes = 12;
    r.discussionMinutes = 3;
    return r;
}

// Start, Stop, Reset of a real log in folder; what it told, if anything.
QString logNotice(const QString &folder)
{
    // The log is given pointers to both of these, so they are declared before it and destroyed
    // after it.
    ClockSource source;
    TimerState state;
    TalkLog log(&source, &state, folder);
    log.setEnabled(true);
    // The spy is attached after setEnabled(), so only a failure told while the faces are published
    // is counted.
    QSignalSpy failed(&log, &TalkLog::failed);
    ClockFace face;
    for (const RunState run : {RunState::Running, RunState::Paused, RunState::Ready}) {
        face.run = run;
        source.publish(face);
    }
    // The first emission's first argument is the text; later emissions are ignored.
    return failed.isEmpty() ? QString() : failed.first().first().toString();
}

// Needs an empty folder, because the cases put their files, pipes, links and folders at fixed
// names. Returns the text of the failure, or an empty string if the expected failure did not
// happen.
QString messageFor(Failure failure, const QTemporaryDir &dir)
{
    const QString folder = dir.path();
    TimerState state = startupState();
    switch (failure) {
    case Failure::Missing:
        return readErrorText(readRegularFile(dir.filePath(QStringLiteral("none")), 100).error, 100);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test instead of failing it.
    case Failure::Pipe:
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600);
        return readErrorText(readRegularFile(dir.filePath(QStringLiteral("pipe")), 100).error, 100);
    case Failure::TooLarge:
        // 3000 bytes are over the limit of 2048. The limit goes in twice: to the read, which it
        // bounds, and to the text, which tells it as 2 KiB (2048 / 1024).
        write(dir.filePath(QStringLiteral("big")), QByteArray(3000, 'x'));
        return readErrorText(readRegularFile(dir.filePath(QStringLiteral("big")), 2048).error, 2048);
    case Failure::NotANumber:
        return loadMessage(folder, "8,2,1\r\nx9\r\n" + Texts);
    case Failure::TalkTimeOutOfRange:
        return loadMessage(folder, "600,2,1\r\n1\r\n" + Texts);
    case Failure::TotalOutOfRange:
        return loadMessage(folder, "500\r\n100\r\n1\r\n1\r\n" + Texts); // one number a line
    case Failure::Utf16:
        // The length is given because the zero bytes would end a C string early. The literal is
        // split after \xFE because the digit 8 would otherwise be read as part of the hex escape.
        return loadMessage(folder, QByteArray("\xFF\xFE" "8\0,\0", 6));
    case Failure::EmptySettings:
        return loadMessage(folder, QByteArray());
    case Failure::FolderInTheWay:
        QDir(folder).mkdir(SettingsFileName);
        return saveReason(folder, state);
    case Failure::LineBreakInText:
        state.message1 = QStringLiteral("two\nlines");
        return saveReason(folder, state);
    case Failure::CharacterShiftJisLacks:
        state.message2 = QStringLiteral("café");
        return saveReason(folder, state);
    case Failure::EveryBackupNameTaken: {
        // Each name holds another file than the unreadable one to be kept.
        write(dir.filePath(SettingsFileName), "x");
        write(dir.filePath(SettingsFileName + QStringLiteral(".bak")), "0");
        // With ".bak" these make 1000 names, up to ".bak.999". The contents "0" to "999" all
        // differ from "x", which matters because a backup with the same bytes would be reused and
        // the save would go through.
        for (int n = 1; n < 1000; ++n)
            write(dir.filePath(SettingsFileName + QStringLiteral(".bak.%1").arg(n)), QByteArray::number(n));
        return saveReason(folder, state, true);
    }
    case Failure::OptionValueBad:
        return optionsProblem(folder, "[speaker]\nopen=maybe\n");
    case Failure::OptionValuesBad:
        return optionsProblem(folder, "[speaker]\nopen=maybe\n[window]\nfullscreen=2\n");
    case Failure::OptionsFileIsAFolder:
        QDir(folder).mkdir(OptionsFileName);
        return OptionsFile(folder).load().problem;
    case Failure::OptionsFolderGone:
        // The folder "gone" is not created, so the write finds no place for its file.
        return OptionsFile(dir.filePath(QStringLiteral("gone"))).write(OptionKey::FullScreen, true).reason;
    case Failure::LogIsAPipe:
        ::mkfifo(QFile::encodeName(dir.filePath(TalkLogFileName)).constData(), 0600);
        return appendTalk(dir.filePath(TalkLogFileName), talk()).reason;
    case Failure::LogDanglingLink:
        QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(TalkLogFileName));
        return appendTalk(dir.filePath(TalkLogFileName), talk()).reason;
    case Failure::LogNotice:
        // Unlike the two cases above, this one goes through TalkLog and its failed() signal, so it
        // tests the notice shown to the user and not just the reason from appendTalk().
        QDir(folder).mkdir(TalkLogFileName);
        return logNotice(folder);
    }
    // Reached only for a value outside the enum; the empty string then fails the test.
    return QString();
}

// Every file in folder, by name, with its bytes.
std::map<QString, QByteArray> filesIn(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden files are listed too, so a temporary file left behind would change the count that the
    // test checks.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        files[name] = read(QDir(folder).filePath(name));
    return files;
}

// What one run leaves in folder: the default settings file saved; an
// unreadable one kept as a backup and replaced; two talks in the log, one
// reset, one ended by closing the window.
void runIn(const QString &folder)
{
    // A failed check in this helper returns from the helper only. The calling test goes on, and
    // finds the gap when it counts the files.
    const QString fresh = QDir(folder).filePath(QStringLiteral("fresh"));
    const QString mended = QDir(folder).filePath(QStringLiteral("mended"));
    QVERIFY(QDir().mkpath(fresh) && QDir().mkpath(mended));
    TimerState state;
    state.timesum = 14;
    QCOMPARE(LoadSettings(state, fresh).status, LoadResult::Status::Missing);
    QVERIFY(SaveSettings(state, TextEncoding::ShiftJis, false, fresh).ok);

    // The third number is a letter, so the load below must end as Unreadable and the save must
    // keep this file as a backup.
    QVERIFY(write(QDir(mended).filePath(SettingsFileName), "8,2,x\r\n"));
    const LoadResult loaded = LoadSettings(state, mended);
    QCOMPARE(loaded.status, LoadResult::Status::Unreadable);
    // The failed load has put start-up values in state. This one changed number then appears both
    // in the mended settings file and as the talk minutes 12 in the log row.
    state.time1 = 12;
    QVERIFY(SaveSettings(state, loaded.encoding, true, mended).ok);

    ClockSource source;
    TalkLog log(&source, &state, mended);
    qint64 now = 0;
    // The first clock captures now by reference, so the loop can move time on without waiting. The
    // date is fixed, because real times would make the files of the two runs differ.
    log.setClocks([&now] { return now; }, [] { return QDateTime(QDate(2026, 12, 21), QTime(9, 30, 5)); });
    // The comma in the title forces the log to put that field in quotes.
    log.setTalkNames([] { return TalkNames{QStringLiteral("A-1"), QStringLiteral("講演の題目, part 1"),
                                           QStringLiteral("山田 太郎")}; });
    log.setEnabled(true);
    ClockFace face;
    // Running at 61,500 and Paused at 123,000 make a talk of 61.5 seconds, logged as 61. Ready
    // ends that talk by a reset; the last Running starts a second one, which is still open when
    // windowClosing() is called.
    for (const RunState run : {RunState::Running, RunState::Paused, RunState::Ready, RunState::Running}) {
        now += 61'500;
        face.run = run;
        source.publish(face);
    }
    log.windowClosing();
}

} // namespace

void TestFileMessages::init()
{
    setInterfaceLanguage(Language::English);
}

void TestFileMessages::cleanupTestCase()
{
    setInterfaceLanguage(Language::Japanese);
}

void TestFileMessages::failuresToldInEnglish_data()
{
    QTest::addColumn<int>("failure");
    // The order of the fragments is part of the check, so a row also fixes the order in which the
    // message tells its facts.
    QTest::addColumn<QStringList>("shows"); // all in the message, in this order

    const auto row = [](const char *name, Failure failure, const QStringList &shows) {
        QTest::newRow(name) << int(failure) << shows;
    };
    row("missing file", Failure::Missing, {"The file does not exist"});
    row("a pipe where a file should be", Failure::Pipe, {"It is not a regular file (but a pipe"});
    row("too large, with the limit", Failure::TooLarge, {"The file is too large (over 2 KiB)"});
    // The fragments follow the whole message: where the fault is, what it is, which values are
    // used instead, and which names the backup may get.
    row("settings: not a number, with its line and the backup's names", Failure::NotANumber,
        {"Line 2 of the settings file \"Tavrin.cfg\" is not right", "\"x9\" is not a number",
         "initial values (talk 8 min, discussion 2 min)", "\"Tavrin.cfg.bak\"", "\"Tavrin.cfg.bak.1\""});
    row("settings: talk time out of range, with its minutes", Failure::TalkTimeOutOfRange,
        {"Line 1 of", "The talk time of 600 min is outside the range that works (-546 to 546 min)"});
    row("settings: total out of range, blamed on the discussion's line", Failure::TotalOutOfRange,
        {"Line 2 of", "The total of talk and discussion of 600 min"});
    row("settings: UTF-16", Failure::Utf16, {"Cannot read the settings file \"Tavrin.cfg\"", "UTF-16"});
    row("settings: empty", Failure::EmptySettings, {"Line 1 of", "The file is empty"});
    row("save refused: a folder of that name", Failure::FolderInTheWay, {"A folder is named \"Tavrin.cfg\""});
    row("save refused: a line break, with its line", Failure::LineBreakInText,
        {"The text on line 6 holds a line break"});
    row("save refused: a character Shift-JIS lacks, with its line", Failure::CharacterShiftJisLacks,
        {"The text on line 7 holds characters that Shift-JIS cannot write"});
    row("backup impossible: every name taken, with the first and the last", Failure::EveryBackupNameTaken,
        {"Cannot back up the original file", "(\"Tavrin.cfg.bak\" to \"Tavrin.cfg.bak.999\") is in use"});
    // This row and the next fix the singular and the plural wording.
    row("options: one value unreadable", Failure::OptionValueBad,
        {"The value of speaker/open in the options file", "Tavrin-options.ini\"", "so its default is used."});
    row("options: two values unreadable", Failure::OptionValuesBad,
        {"The values of speaker/open, window/fullscreen in", "so their defaults are used."});
    row("options: a folder of that name", Failure::OptionsFileIsAFolder,
        {"Could not read the options file", "Tavrin-options.ini\"", "not a regular file",
         "every choice at its default"});
    row("options: the start folder gone", Failure::OptionsFolderGone, {"The folder the timer started in is gone"});
    row("talk log: a pipe of that name", Failure::LogIsAPipe, {"What has that name is not a regular file"});
    row("talk log: a link to nothing", Failure::LogDanglingLink,
        {"A link has that name, and what it leads to does not exist"});
    row("talk log: the notice of a line not written", Failure::LogNotice,
        {"Could not write to the talk log", "Tavrin-log.csv\"", "not a regular file", "The clock runs on"});
}

void TestFileMessages::failuresToldInEnglish()
{
    QFETCH(int, failure);
    QFETCH(QStringList, shows);
    QTemporaryDir dir;
    const QString message = messageFor(Failure(failure), dir);
    QVERIFY2(!message.isEmpty(), "no message");
    // Catches a piece of text that was left untranslated, even where the expected English
    // fragments are all present.
    QVERIFY2(japaneseIn(message).isEmpty(), qPrintable(message));
    // Each search starts behind the previous hit. A fragment that stands only earlier in the
    // message is therefore not found, and one stretch of text cannot serve two fragments.
    qsizetype from = 0;
    for (const QString &part : shows) {
        const qsizetype at = message.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, message)));
        from = at + part.size();
    }
}

void TestFileMessages::filesAreTheSameInBothLanguages()
{
    // Index 0 holds the Japanese run and index 1 the English one, by converting the comparison
    // below to a number.
    std::map<QString, QByteArray> written[2];
    for (const Language language : {Language::Japanese, Language::English}) {
        setInterfaceLanguage(language);
        QTemporaryDir dir;
        runIn(dir.path());
        std::map<QString, QByteArray> &files = written[language == Language::English];
        // Both subfolders hold a Tavrin.cfg; the subfolder's name in the key keeps them apart in
        // one map.
        for (const QString &sub : {QStringLiteral("fresh"), QStringLiteral("mended")}) {
            for (const auto &[name, bytes] : filesIn(dir.filePath(sub)))
                files[sub + QLatin1Char('/') + name] = bytes;
        }
    }
    // Without this count, two runs that wrote nothing at all would pass as equal.
    QCOMPARE(written[0].size(), std::size_t(4)); // the fresh file; the mended one, its backup and the log
    for (const auto &[name, bytes] : written[0]) {
        // Must come before the [] below, which would add an empty entry for a missing name and
        // spoil the size comparison after the loop.
        QVERIFY2(written[1].count(name), qPrintable(name));
        QVERIFY2(written[1][name] == bytes, qPrintable(QStringLiteral("%1 differs:\n%2\n%3")
                                                           .arg(name, QString::fromLatin1(bytes.toHex(' ')),
                                                                QString::fromLatin1(written[1][name].toHex(' ')))));
    }
    // The loop has shown that every Japanese file exists in English; equal sizes then rule out an
    // extra English file.
    QCOMPARE(written[1].size(), written[0].size());
    // The design's Japanese banners in Shift-JIS, and the log's Japanese
    // headers, in English too.
    QVERIFY(written[1]["fresh/Tavrin.cfg"].endsWith("\x8C\xFB\x89\x89\x8E\x9E\x8A\xD4\r\n\x93\xA2\x98\x5F\x8E\x9E"
                                                    "\x8A\xD4\r\n\x8E\x9E\x8A\xD4\x92\xB4\x89\xDF\r\n\x95\xAA\x92"
                                                    "\xB4\x89\xDF\r\n"));
    // The row expected below comes from runIn(): 12 minutes set there, 2 from the start-up values,
    // 61 seconds run, and the title in quotes because of its comma.
    const QString log = QString::fromUtf8(written[1]["mended/Tavrin-log.csv"]);
    QVERIFY2(log.contains(QStringLiteral("2026-12-21,09:30:05,12,2,61,0,1,リセット,A-1,\"講演の題目, part 1\",山田 太郎\r\n"))
                 && log.contains(QStringLiteral(",リセットせずに終了,")) && log.contains(QStringLiteral("日付,開始時刻")),
             qPrintable(log));
}

QTEST_GUILESS_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
