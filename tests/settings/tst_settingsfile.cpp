/*
 * Tests loading and saving Tavrin.cfg: nine lines, of which the first two hold four numbers and
 * the rest seven texts, in Shift-JIS or UTF-8. Most tests write exact bytes, call LoadSettings(),
 * pass the state and the encoding it found to SaveSettings(), and compare the bytes on disk and
 * the list of entries in the folder. Failures that cannot be produced in this process, such as a
 * full disk, missing permissions or a kill in mid-save, are produced by running a small tool under
 * strace, under a limit or as another user.
 */
#include "settingsfile.h"

#include "isolation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file written for the start-up values, byte for byte.
const QByteArray DefaultFile = QByteArray::fromHex(
    "38 2C 32 2C 31 0D 0A"
    "31 0D 0A"
    "54 61 76 72 69 6E 2D 62 65 6C 6C 31 2E 77 61 76 0D 0A"
    "54 61 76 72 69 6E 2D 62 65 6C 6C 32 2E 77 61 76 0D 0A"
    "54 61 76 72 69 6E 2D 62 65 6C 6C 33 2E 77 61 76 0D 0A"
    "8C FB 89 89 8E 9E 8A D4 0D 0A"
    "93 A2 98 5F 8E 9E 8A D4 0D 0A"
    "8E 9E 8A D4 92 B4 89 DF 0D 0A"
    "95 AA 92 B4 89 DF 0D 0A");

// The UTF-8 form of the byte-order mark. The loader takes it as proof of UTF-8; the saver does not
// write it.
const QByteArray Bom = "\xEF\xBB\xBF";

// Lines 3 to 9 of the default file, without line ends.
const QList<QByteArray> DefaultTexts = {
    "Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav", "\x8C\xFB\x89\x89\x8E\x9E\x8A\xD4",
    "\x93\xA2\x98\x5F\x8E\x9E\x8A\xD4", "\x8E\x9E\x8A\xD4\x92\xB4\x89\xDF", "\x95\xAA\x92\xB4\x89\xDF"};

// Puts the line end after every line, the last one included, so seven empty texts give seven line
// ends and not six.
QByteArray joined(const QList<QByteArray> &lines, const QByteArray &end = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + end;
    return bytes;
}

// The caller supplies the line ends of the numbers, which lets a row spread them over one to four
// lines. The texts simply follow.
QByteArray withDefaultTexts(const QByteArray &numberLines)
{
    return numberLines + joined(DefaultTexts);
}

// The default file with one of lines 3..9 replaced.
QByteArray defaultFileWithLine(int line, const QByteArray &text)
{
    QList<QByteArray> texts = DefaultTexts;
    texts[line - 3] = text;
    return "8,2,1\r\n1\r\n" + joined(texts);
}

QStringList fieldsOf(const TimerState &s)
{
    // The four numbers come first and the texts start at index 4; withNumbers() relies on this
    // order.
    return {QString::number(s.time1), QString::number(s.time2), QString::number(s.time3),
            QString::number(s.countdown), s.file1, s.file2, s.file3,
            s.message1, s.message2, s.message3, s.message4};
}

QStringList startupFields()
{
    TimerState state;
    setStartupValues(state);
    return fieldsOf(state);
}

// By default the texts are those of the start-up state: mid(4) drops its four numbers. A row then
// has to name only the numbers it changes.
QStringList withNumbers(const QStringList &numbers, const QStringList &texts = startupFields().mid(4))
{
    return numbers + texts;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker names the path, so a failed comparison shows which file was missing instead of
    // looking like an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // A failed check returns from this helper only; the caller goes on and then fails on what it
    // reads.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString &directory)
{
    // Hidden and System bring in dot files, pipes and links to nothing, so a comparison with this
    // list notices every kind of leftover. The order by name makes the lists comparable.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// A state whose fields hold what a load gave, to tell a later fill apart.
TimerState scribbled()
{
    // Any of these values left after a load shows that the load did not fill the whole state.
    TimerState state;
    state.time1 = 77;
    state.message1 = QStringLiteral("stale");
    return state;
}

// Runs settings_tool with args under strace; returns strace's log.
QStringList traced(const QStringList &straceOptions, const QStringList &args)
{
    // The log gets a folder of its own, so it does not turn up among the entries of the folder
    // under test.
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("strace.log"));
    QProcess process;
    // -f also follows child processes, and -o keeps the trace apart from what the tool prints.
    process.start(QStringLiteral("strace"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("-o"), log} + straceOptions
                      + QStringList{QStringLiteral(SETTINGS_TOOL)} + args);
    // Only a warning: the callers look for certain calls or files afterwards, and fail on their
    // absence.
    if (!process.waitForFinished(30000))
        qWarning("strace did not finish");
    return QString::fromUtf8(readBytes(log)).split(QLatin1Char('\n'));
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void noFileGivesStartupValuesAndTheirFile();
    void roundTrip_data();
    void roundTrip();
    void encodingRule_data();
    void encodingRule();
    void notASettingsFile_data();
    void notASettingsFile();
    void unreadable_data();
    void unreadable();
    void backupNeverOverwrites_data();
    void backupNeverOverwrites();
    void savingThroughLinks_data();
    void savingThroughLinks();
    void backupOfAHugeFileIsALink();
    void backupOnAnotherFileSystem_data();
    void backupOnAnotherFileSystem();
    void newFileAndFolderReachTheDiskAroundTheRename();
    void leftoversOfAKilledSaveAreRemoved();
    void saveRefused_data();
    void saveRefused();
    void isolatedSaveFailures_data();
    void isolatedSaveFailures();
    void fileThatCannotBeOpened();
};

void TestSettingsFile::noFileGivesStartupValuesAndTheirFile()
{
    QTemporaryDir dir;
    // The load must overwrite both scribbled fields even though there is no file to read.
    TimerState state = scribbled();
    const LoadResult loaded = LoadSettings(state, dir.path());
    QCOMPARE(loaded.status, LoadResult::Status::Missing);
    QCOMPARE(loaded.encoding, TextEncoding::ShiftJis);
    QCOMPARE(fieldsOf(state), startupFields());
    // Loading must not create the file; that is left to the save below.
    QVERIFY(entries(dir.path()).isEmpty());

    // Uses the encoding the load reported, as the program would for a first save. With no old file
    // to keep, no backup path may be reported.
    const SaveResult saved = SaveSettings(state, loaded.encoding, false, dir.path());
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QVERIFY(saved.backupPath.isEmpty());
    QCOMPARE(readBytes(dir.filePath(SettingsFileName)), DefaultFile);
    QCOMPARE(entries(dir.path()), QStringList{SettingsFileName});
}

void TestSettingsFile::roundTrip_data()
{
    // The columns are the bytes on disk, the fields in the order of fieldsOf(), whether the file
    // counts as UTF-8, and the bytes expected after saving. The last differ from the first where
    // saving brings the layout into its standard form.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("saved");

    const QStringList startup = startupFields();
    QTest::newRow("start-up file") << DefaultFile << startup << false << DefaultFile;

    const QByteArray negative = withDefaultTexts("-5,-3,9\r\n2\r\n");
    QTest::newRow("negative numbers, time3 9 and countdown 2 kept")
        << negative << withNumbers({"-5", "-3", "9", "2"}) << false << negative;

    // Every derived value sits on its limit: the talk is 546, the total is 546 - 1092 = -546, and
    // with a lead of 0 the warning falls at 546.
    const QByteArray limits = withDefaultTexts("546,-1092,0\r\n-32768\r\n");
    QTest::newRow("talk, total and warning at the working limits, countdown at the 16-bit limit")
        << limits << withNumbers({"546", "-1092", "0", "-32768"}) << false << limits;

    // Start-up makes a lead other than 0 below the talk time 1, so the
    // warning falls one minute before the talk end whatever was read.
    for (const QByteArray &numbers : {QByteArray("8,2,-600"), QByteArray("546,0,-1"), QByteArray("8,2,-539")}) {
        // Taken as read, these leads would be refused: 8 + 600 = 608, 546 + 1 = 547 and 8 + 539 =
        // 547 are all over 546. Checked with a lead of 1 they give 7, 545 and 7. The file must
        // still come back with the number it had.
        const QByteArray file = withDefaultTexts(numbers + "\r\n1\r\n");
        const QList<QByteArray> n = numbers.split(',');
        QTest::addRow("lead %s below the talk is taken as 1 for the check, kept as read", n[2].constData())
            << file << withNumbers({n[0], n[1], n[2], "1"}) << false << file;
    }

    // Empty texts are values, not missing lines, so they must not be refused or replaced by
    // defaults.
    const QByteArray empty = "8,2,1\r\n1\r\n" + joined({"", "", "", "", "", "", ""});
    QTest::newRow("empty text lines")
        << empty << withNumbers({"8", "2", "1", "1"}, {"", "", "", "", "", "", ""}) << false << empty;

    // Commas and blanks separate numbers only. In the texts, every character has to survive,
    // blanks at either end included.
    const QList<QByteArray> odd = {"a,b,c", "\"quoted\"", "  blanks around  ", "\ttab", "'single'",
                                   "x, y", " "};
    const QByteArray oddFile = "8,2,1\r\n1\r\n" + joined(odd);
    QTest::newRow("commas, quotes and blanks belong to the texts")
        << oddFile
        << withNumbers({"8", "2", "1", "1"}, {"a,b,c", "\"quoted\"", "  blanks around  ", "\ttab",
                                              "'single'", "x, y", " "})
        << false << oddFile;

    // Lines after the ninth are ignored when reading and are therefore gone after a save.
    QTest::newRow("eleven lines: the last two dropped on save")
        << DefaultFile + "line 10\r\nline 11\r\n" << startup << false << DefaultFile;
    QTest::newRow("numbers one per line, texts from line 5")
        << withDefaultTexts("8\r\n2\r\n1\r\n1\r\n") << startup << false << DefaultFile;
    QTest::newRow("all four numbers on line 1, texts from line 2")
        << withDefaultTexts("8,2,1,1\r\n") << startup << false << DefaultFile;
    QTest::newRow("blanks after the commas")
        << withDefaultTexts("10, 3, 0\r\n0\r\n") << withNumbers({"10", "3", "0", "0"}) << false
        << withDefaultTexts("10,3,0\r\n0\r\n");
    // Blanks and tabs are accepted on either side of a number, but are not kept.
    QTest::newRow("blanks and tabs around numbers and commas")
        << withDefaultTexts("  10 ,\t3 , 0  \r\n 1 \r\n") << withNumbers({"10", "3", "0", "1"}) << false
        << withDefaultTexts("10,3,0\r\n1\r\n");
    QTest::newRow("numbers separated by blanks alone")
        << withDefaultTexts("8 2 1\r\n1\r\n") << startup << false << DefaultFile;
    // Numbers are written back from their values, so 008 becomes 8 and both -0 and 00 become 0.
    QTest::newRow("leading zeros and minus zero")
        << withDefaultTexts("008,-0,01\r\n00\r\n") << withNumbers({"8", "0", "1", "0"}) << false
        << withDefaultTexts("8,0,1\r\n0\r\n");

    // The bytes 87 40 for ① and the reading of 81 60 as the full-width ～ belong to code page 932,
    // so a stricter Shift-JIS converter would fail here. The literal before "b" is split because b
    // is a hex digit and would join the escape.
    const QByteArray sjis = "8,2,1\r\n1\r\n"
        + joined({"\x81\x60", "\xB1\xB2\xB3", "\x87\x40", "a\x81\x40" "b", "", "\x82\x50\x95\xAA",
                  "\x8C\xFB"});
    QTest::newRow("Shift-JIS beyond the defaults: wave dash, half-width kana, circled digit")
        << sjis
        << withNumbers({"8", "2", "1", "1"}, {"～", "ｱｲｳ", "①", "a　b", "", "１分", "口"}) << false << sjis;

    const QByteArray controls = "8,2,1\r\n1\r\n" + joined({"a\x1A", "b\x1C", "c\x7F", "", "", "", ""});
    QTest::newRow("control codes 1A, 1C and 7F stand for themselves, as in code page 932")
        << controls
        << withNumbers({"8", "2", "1", "1"},
                       {QStringLiteral("a\x1A"), QStringLiteral("b\x1C"), QStringLiteral("c\x7F"), "", "", "", ""})
        << false << controls;

    // The check mark does not exist in Shift-JIS, so this state can only be saved if the encoding
    // found by the load is passed on to the save.
    const QList<QByteArray> utf8Texts = {"ベル1.wav", "Tavrin-bell2.wav", "鐘.wav", "口演時間",
                                         "討論時間", "時間超過 ✓", "分超過"};
    const QStringList utf8Fields = {"ベル1.wav", "Tavrin-bell2.wav", "鐘.wav", "口演時間",
                                    "討論時間", "時間超過 ✓", "分超過"};
    const QByteArray utf8 = "8,2,1\r\n1\r\n" + joined(utf8Texts);
    QTest::newRow("UTF-8 file written back as UTF-8")
        << utf8 << withNumbers({"8", "2", "1", "1"}, utf8Fields) << true << utf8;
    QTest::newRow("UTF-8 file with a byte-order mark, written back without it")
        << Bom + utf8 << withNumbers({"8", "2", "1", "1"}, utf8Fields) << true << utf8;

    QTest::newRow("CR alone ends a line")
        << joined({"8,2,1", "1"}, "\r") + joined(DefaultTexts, "\r") << startup << false << DefaultFile;
    QTest::newRow("LF alone ends a line")
        << joined({"8,2,1", "1"}, "\n") + joined(DefaultTexts, "\n") << startup << false << DefaultFile;
    // chopped(2) takes off the final CR and LF. A last text without a line end is still a whole
    // text, and saving adds the missing end.
    QTest::newRow("last line without line end")
        << DefaultFile.chopped(2) << startup << false << DefaultFile;
}

void TestSettingsFile::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fields);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    writeBytes(path, file);
    TimerState state = scribbled();
    const LoadResult loaded = LoadSettings(state, dir.path());
    QCOMPARE(loaded.status, LoadResult::Status::Loaded);
    QCOMPARE(fieldsOf(state), fields);
    QCOMPARE(loaded.encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::ShiftJis);
    // Loading a readable file must leave it untouched, even where a save would lay it out
    // differently.
    QCOMPARE(readBytes(path), file);

    const SaveResult result = SaveSettings(state, loaded.encoding, false, dir.path());
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(readBytes(path), saved);
    // No temporary file and no backup may remain after an ordinary save.
    QCOMPARE(entries(dir.path()), QStringList{SettingsFileName});

    // Loads what was just saved. This shows that the standard form keeps every value and is
    // recognised as the same encoding.
    TimerState again;
    QCOMPARE(LoadSettings(again, dir.path()).encoding, loaded.encoding);
    QCOMPARE(fieldsOf(again), fields);
}

void TestSettingsFile::encodingRule_data()
{
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("line9");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("message4");

    const auto row = [](const char *name, bool bom, const QByteArray &bytes, bool utf8, const QString &text) {
        QTest::newRow(name) << bom << bytes << utf8 << text;
    };
    // Plain ASCII reads the same in both encodings; without a byte-order mark it counts as
    // Shift-JIS.
    row("ASCII only", false, "min over", false, "min over");
    // In Shift-JIS each of these bytes is one half-width kana, in UTF-8 the two form one letter. A
    // valid two-byte sequence is therefore not enough to choose UTF-8.
    row("half-width katakana C3 B1, also the UTF-8 of a Latin letter", false, "\xC3\xB1", false, "ﾃｱ");
    row("half-width katakana C3 BD C3 B1, valid UTF-8 too", false, "\xC3\xBD\xC3\xB1", false, "ﾃｽﾃｱ");
    row("Latin letter in UTF-8 without a byte-order mark reads as katakana", false, "caf\xC3\xA9", false,
        "cafﾃｩ");
    row("Latin letter in UTF-8 after a byte-order mark", true, "caf\xC3\xA9", true, "café");
    // The byte 80 is no character in Shift-JIS, which leaves UTF-8 as the only reading.
    row("two-byte UTF-8 that Shift-JIS cannot read", false, "\xC4\x80", true, "Ā");
    row("Shift-JIS banner text", false, "\x95\xAA\x92\xB4\x89\xDF", false, "分超過");
    // The bytes are valid both ways here too, but kana take three bytes each in UTF-8, and such
    // sequences decide for UTF-8.
    row("UTF-8 kana file name, valid Shift-JIS too", false, "ベル.wav", true, "ベル.wav");
    row("UTF-8 kanji, valid Shift-JIS too", false, "予鈴", true, "予鈴");
    row("UTF-8 sentence, valid Shift-JIS too", false, "質疑応答に移ってください", true,
        "質疑応答に移ってください");
    row("UTF-8 banner text", false, "分超過", true, "分超過");
    // The one kind of Shift-JIS text the rule takes for UTF-8: a level-2
    // kanji whose bytes, with what follows, spell a three-byte character.
    row("Shift-JIS level-2 kanji and katakana that spell UTF-8 kana", false, "\xE3\x81\x83\x41", true, "ぃA");
}

// The texts of lines 3 to 8 are ASCII, so line 9 alone decides. Whatever
// the encoding, the file is written back byte for byte.
void TestSettingsFile::encodingRule()
{
    QFETCH(bool, bom);
    QFETCH(QByteArray, line9);
    QFETCH(bool, utf8);
    QFETCH(QString, message4);

    // With the other eight lines in ASCII, nothing else in the file can tip the decision.
    const QByteArray file = (bom ? Bom : QByteArray())
        + joined({"8,2,1", "1", "Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav", "Talk",
                  "Discussion", "Time over", line9});
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    writeBytes(path, file);
    TimerState state;
    const LoadResult loaded = LoadSettings(state, dir.path());
    QCOMPARE(loaded.status, LoadResult::Status::Loaded);
    QCOMPARE(loaded.encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::ShiftJis);
    QCOMPARE(state.message4, message4);

    const SaveResult saved = SaveSettings(state, loaded.encoding, false, dir.path());
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    // Holds for the row with the byte-order mark only if the mark is gone: see whether a change to
    // that row still fits this comparison.
    QCOMPARE(readBytes(path), file);
}

enum class Entry { File, Directory, Fifo };

void TestSettingsFile::notASettingsFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    // The name is matched by letter case, so on a file system that tells cases apart these two are
    // other files.
    QTest::newRow("all capitals") << "TAVRIN.CFG" << int(Entry::File);
    QTest::newRow("all lower case") << "tavrin.cfg" << int(Entry::File);
    QTest::newRow("a directory named Tavrin.cfg") << SettingsFileName << int(Entry::Directory);
    QTest::newRow("a FIFO named Tavrin.cfg, which must not block") << SettingsFileName << int(Entry::Fifo);
}

void TestSettingsFile::notASettingsFile()
{
    QFETCH(QString, name);
    QFETCH(int, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // A valid file whose values differ from the start-up ones; if it were read by mistake, the
    // fields would show 30 and 5.
    const QByteArray other = withDefaultTexts("30,5,0\r\n0\r\n");
    if (kind == int(Entry::File))
        writeBytes(path, other);
    else if (kind == int(Entry::Directory))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    TimerState state = scribbled();
    // Each of these counts as having no settings file, not as a fault in one. The pipe also shows
    // that the load does not wait for a writer.
    QCOMPARE(LoadSettings(state, dir.path()).status, LoadResult::Status::Missing);
    QCOMPARE(fieldsOf(state), startupFields());
    QCOMPARE(entries(dir.path()), QStringList{name});

    // Only a file of another name leaves room for the real one. The save must create Tavrin.cfg
    // beside it and leave the other file's bytes alone.
    if (kind == int(Entry::File)) {
        QVERIFY(SaveSettings(state, TextEncoding::ShiftJis, false, dir.path()).ok);
        QCOMPARE(readBytes(dir.filePath(SettingsFileName)), DefaultFile);
        QCOMPARE(readBytes(path), other);
    }
}

void TestSettingsFile::unreadable_data()
{
    QTest::addColumn<QByteArray>("file");
    // The line to be blamed, counted from 1. It is 0 where the fault concerns the file as a whole,
    // as with UTF-16.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    // Splitting at LF leaves the CR on each line, so adding LF again below gives the original
    // bytes.
    const QList<QByteArray> lines = DefaultFile.split('\n');
    QByteArray cut;
    for (int complete = 0; complete < 9; ++complete) {
        QTest::addRow("cut after %d lines", complete)
            << cut << complete + 1
            << (complete == 0 ? QStringLiteral("ファイルが空です")
                              : QStringLiteral("ファイルが %1 行目で終わっていて、%2 行目から先がありません")
                                    .arg(complete)
                                    .arg(complete + 1));
        cut += lines[complete] + '\n';
    }
    QTest::newRow("cut after the second comma")
        << QByteArray("8,2,") << 1 << "1 行目の途中でファイルが終わっていて、その先の値がありません";
    QTest::newRow("cut inside the countdown line: the texts are missing from line 3")
        << QByteArray("8,2,1\r\n1") << 3 << "ファイルが 2 行目で終わっていて、3 行目から先がありません";
    QTest::newRow("cut inside line 7: line 8 is missing")
        << DefaultFile.left(DefaultFile.indexOf("\x93\xA2") + 4) << 8
        << "ファイルが 7 行目で終わっていて、8 行目から先がありません";
    QTest::newRow("blanks only") << QByteArray("   ") << 1 << "1 行目の途中でファイルが終わっていて";
    QTest::newRow("byte-order mark only") << Bom << 1 << "ファイルが空です";

    // For faults in the numbers: the texts are always complete, so they cannot be the cause.
    const auto row = [](const char *name, const QByteArray &numbers, int line, const QString &reason) {
        QTest::newRow(name) << withDefaultTexts(numbers) << line << reason;
    };
    row("plus sign", "+5,2,1\r\n1\r\n", 1, "「+5」は数値ではありません");
    row("fraction", "8.5,2,1\r\n1\r\n", 1, "「8.5」は数値ではありません");
    row("letter after the digits", "8,2a,1\r\n1\r\n", 1, "「2a」は数値ではありません");
    row("minus alone", "-,2,1\r\n1\r\n", 1, "「-」は数値ではありません");
    // The minus has to touch its digits; here it stands as a field of its own and is quoted
    // without the 2.
    row("minus before a blank", "8,- 2,1\r\n1\r\n", 1, "「-」は数値ではありません");
    row("two minus signs", "--8,2,1\r\n1\r\n", 1, "「--8」は数値ではありません");
    // The bytes 82 57 are the full-width 8. It is decoded for the message, but only ASCII digits
    // count as a number.
    row("full-width digit", "\x82\x57,2,1\r\n1\r\n", 1, "「８」は数値ではありません");
    row("empty field between commas", "8,,1\r\n1\r\n", 1, "数値がありません");
    row("empty line before countdown", "8,2,1\r\n\r\n1\r\n", 2, "数値がありません");
    row("LF CR is two line ends", "8,2,1\n\r1\r\n", 2, "数値がありません");
    row("text after countdown", "8,2,1\r\n1,x\r\n", 2, "余分な「,x」");
    // The numbers are 16 bits wide, so this is refused and not wrapped round. The row with twenty
    // digits shows that the check also holds for numbers too long for wider integers.
    row("40000", "40000,2,1\r\n1\r\n", 1, "40000 は -32768～32767 の範囲を超えています");
    row("-32769 on the countdown line", "8,2,1\r\n-32769\r\n", 2, "-32769 は");
    row("twenty digits", "8,2,1\r\n99999999999999999999\r\n", 2, "99999999999999999999 は");
    row("600-minute talk", "600,2,1\r\n1\r\n", 1, "口演時間 600 分");
    row("talk below -546", "-547,600,0\r\n1\r\n", 1, "口演時間 -547 分");
    // 8 + 539 = 547, one more than the limit of 546. Each number alone is within range, so the
    // blame goes to the line that completed the sum.
    row("total of 547 minutes, blamed on the discussion line", "8\r\n539\r\n1\r\n1\r\n", 2,
        "合計 547 分");
    row("lead at or above the talk is kept, and its warning second is beyond the limit", "8\r\n2\r\n555\r\n1\r\n", 3,
        "予鈴の時刻（口演時間 − 予鈴） -547 分");
    // -546 - 1 = -547. The talk time itself is just allowed; it is the warning derived from it
    // that is not.
    row("lead 1 is not below talk -546, so the warning second is -547", "-546,2,1\r\n1\r\n", 1,
        "予鈴の時刻（口演時間 − 予鈴） -547 分");

    const QString utf16 = QStringLiteral("UTF-16 のファイルは読めません");
    // Seven UTF-16 units make 14 bytes. fromRawData() borrows the literal, in the byte order of
    // the machine, which makes this row little-endian on a little-endian one.
    QTest::newRow("UTF-16 little-endian with byte-order mark")
        << QByteArray("\xFF\xFE") + QByteArray::fromRawData(reinterpret_cast<const char *>(u"8,2,1\r\n"), 14) << 0
        << utf16;
    QTest::newRow("UTF-16 big-endian with byte-order mark") << QByteArray("\xFE\xFF\0" "8\0,\0" "2", 8) << 0 << utf16;
    // There is no mark to go by here; the zero byte after each ASCII character is what gives the
    // encoding away.
    QTest::newRow("UTF-16 little-endian without byte-order mark")
        << QByteArray("8\0,\0" "2\0,\0" "1\0\r\0\n\0", 14) << 0 << utf16;
    QTest::newRow("byte not in Shift-JIS on line 7")
        << defaultFileWithLine(7, "ab\x80") << 7 << "Shift-JIS として読めない文字があります";
    // 89 opens a two-byte character, and the CR that follows cannot complete it.
    QTest::newRow("Shift-JIS lead byte cut by the line end on line 6")
        << defaultFileWithLine(6, "\x8C\xFB\x89") << 6 << "Shift-JIS として読めない";
    // E3 81 would be a valid character in Shift-JIS. After a byte-order mark the file has to be
    // UTF-8, so there is no second attempt in the other encoding.
    QTest::newRow("invalid UTF-8 after a byte-order mark, line 4")
        << Bom + defaultFileWithLine(4, "\xE3\x81") << 4 << "UTF-8 として読めない";
}

void TestSettingsFile::unreadable()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    writeBytes(path, file);
    TimerState state = scribbled();
    const LoadResult loaded = LoadSettings(state, dir.path());
    QCOMPARE(loaded.status, LoadResult::Status::Unreadable);
    // Even when the fault is on the last line, none of the values read before it may stay in the
    // state.
    QCOMPARE(fieldsOf(state), startupFields());
    QCOMPARE(loaded.error.line, line);
    QVERIFY2(loaded.error.reason.contains(reason), qPrintable(loaded.error.reason));
    // A file that cannot be understood is left exactly as it was until the save below has put a
    // backup in place.
    QCOMPARE(readBytes(path), file);
    QCOMPARE(entries(dir.path()), QStringList{SettingsFileName});

    const QString message = unreadableMessage(loaded.error);
    // The message must name the line, unless it is 0, give the reason, and tell the user about
    // both the initial values and the backup.
    QVERIFY2((line == 0 || message.contains(QStringLiteral("%1 行目").arg(line))) && message.contains(loaded.error.reason)
                 && message.contains(QStringLiteral("初期値")) && message.contains(QStringLiteral("バックアップ")),
             qPrintable(message));

    // The third argument asks for the old file to be kept. The folder was empty but for that file,
    // so the first backup name must be free.
    const SaveResult saved = SaveSettings(state, loaded.encoding, true, dir.path());
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(saved.backupPath, path + QStringLiteral(".bak"));
    QCOMPARE(readBytes(saved.backupPath), file);
    // The saved replacement has to be readable, otherwise each start would report the same fault
    // and keep another backup.
    TimerState reloaded;
    QCOMPARE(LoadSettings(reloaded, dir.path()).status, LoadResult::Status::Loaded);
    QCOMPARE(fieldsOf(reloaded), startupFields());
}

void TestSettingsFile::backupNeverOverwrites_data()
{
    // Each existing entry is "name:what", what being "same" (the bytes of the
    // file to keep), "other" (other bytes), "dir", "dangling" (a link to
    // nothing) or "link" (a hard link to the file to keep).
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    // The rule behind the rows: take the first name in the order .bak, .bak.1, .bak.2 that is free
    // or already holds the same bytes.
    QTest::newRow("first backup") << QStringList{} << "Tavrin.cfg.bak";
    QTest::newRow("older backup with other bytes") << QStringList{"Tavrin.cfg.bak:other"} << "Tavrin.cfg.bak.1";
    QTest::newRow("two older backups")
        << QStringList{"Tavrin.cfg.bak:other", "Tavrin.cfg.bak.1:other"} << "Tavrin.cfg.bak.2";
    QTest::newRow("identical backup reused") << QStringList{"Tavrin.cfg.bak:same"} << "Tavrin.cfg.bak";
    QTest::newRow("identical second backup reused")
        << QStringList{"Tavrin.cfg.bak:other", "Tavrin.cfg.bak.1:same"} << "Tavrin.cfg.bak.1";
    QTest::newRow("directory in the way of the first name")
        << QStringList{"Tavrin.cfg.bak:dir"} << "Tavrin.cfg.bak.1";
    // A link to nothing looks absent to a check that follows links, yet its name is taken. Writing
    // through it would create a file somewhere else.
    QTest::newRow("dangling link at the first name is neither followed nor replaced")
        << QStringList{"Tavrin.cfg.bak:dangling"} << "Tavrin.cfg.bak.1";
    // A hard link has the same bytes by nature. It still serves as the backup after the save,
    // because the save puts a new file at the name and does not write into the old one.
    QTest::newRow("hard link to the file itself reused")
        << QStringList{"Tavrin.cfg.bak:other", "Tavrin.cfg.bak.1:link"} << "Tavrin.cfg.bak.1";
}

void TestSettingsFile::backupNeverOverwrites()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QByteArray old = "not a settings file\r\n";
    writeBytes(dir.filePath(SettingsFileName), old);
    for (const QString &entry : existing) {
        // Splits "name:what" at the colon.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString what = entry.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("dir"))
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (what == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(name)));
        else if (what == QLatin1String("link"))
            QCOMPARE(::link(QFile::encodeName(dir.filePath(SettingsFileName)).constData(),
                            QFile::encodeName(dir.filePath(name)).constData()), 0);
        else
            writeBytes(dir.filePath(name), what == QLatin1String("same") ? old : "older " + name.toUtf8());
    }
    // Taken after the fixtures are in place, so that any entry the save adds shows up against it.
    const QStringList before = entries(dir.path());

    TimerState state;
    setStartupValues(state);
    const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, true, dir.path());
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(saved.backupPath, dir.filePath(expected));
    QCOMPARE(readBytes(saved.backupPath), old);
    QCOMPARE(readBytes(dir.filePath(SettingsFileName)), DefaultFile);
    // Backups with other bytes hold somebody's older settings and must come through unchanged.
    for (const QString &entry : existing) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString what = entry.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("other"))
            QCOMPARE(readBytes(dir.filePath(name)), "older " + name.toUtf8());
    }
    // The target of the dangling link must not have been created.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    // The one new entry allowed is the backup, and not even that when an existing one was reused.
    QStringList after = before;
    if (!after.contains(expected))
        after.append(expected);
    after.sort();
    QCOMPARE(entries(dir.path()), after);
}

// "Tavrin.cfg" in the settings folder is a link, or a FIFO, as kind says;
// the thing it leads to is in a folder of its own.
enum class LinkTo { File, LinkToFile, Nothing, Fifo, Folder, FifoItself };

void TestSettingsFile::savingThroughLinks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("keepOld");
    QTest::addColumn<QString>("reason"); // empty when the save goes through
    QTest::newRow("link to a regular file: written through, link kept") << int(LinkTo::File) << false << "";
    // The backup goes beside the link and not beside its target, so the user finds it in the
    // settings folder.
    QTest::newRow("link to an unreadable file: backup beside the link, then written through")
        << int(LinkTo::File) << true << "";
    QTest::newRow("link to a link to a regular file") << int(LinkTo::LinkToFile) << false << "";
    // From here on the save must be refused: there is no regular file to replace at the end of the
    // link.
    QTest::newRow("dangling link: no target is created") << int(LinkTo::Nothing) << false << "リンク先がない";
    QTest::newRow("link to a FIFO: the FIFO stays") << int(LinkTo::Fifo) << false << "普通のファイルではない";
    QTest::newRow("link to a folder") << int(LinkTo::Folder) << false << "リンク先がフォルダー";
    QTest::newRow("Tavrin.cfg is a FIFO") << int(LinkTo::FifoItself) << false << "普通のファイルではない";
}

void TestSettingsFile::savingThroughLinks()
{
    QFETCH(int, kind);
    QFETCH(bool, keepOld);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("settings"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    // The path the program uses. It is the link in all cases but the last, where the pipe itself
    // has this name.
    const QString link = folder + QStringLiteral("/") + SettingsFileName;
    const QString target = elsewhere + QStringLiteral("/real.cfg");
    const QByteArray old = "9,9,9\r\n";
    switch (LinkTo(kind)) {
    case LinkTo::File:
        writeBytes(target, old);
        QVERIFY(QFile::link(target, link));
        break;
    case LinkTo::LinkToFile:
        writeBytes(target, old);
        QVERIFY(QFile::link(target, elsewhere + QStringLiteral("/middle.cfg")));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/middle.cfg"), link));
        // Two links in a row show that the save goes to the end of the chain and does not replace
        // the middle link by a file.
        break;
    case LinkTo::Nothing:
        QVERIFY(QFile::link(target, link));
        break;
    case LinkTo::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        QVERIFY(QFile::link(target, link));
        break;
    case LinkTo::Folder:
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(target, link));
        break;
    case LinkTo::FifoItself:
        QCOMPARE(::mkfifo(QFile::encodeName(link).constData(), 0644), 0);
        break;
    }
    // Both folders are recorded, because a temporary file could be left behind on either side of
    // the link.
    const QStringList folderBefore = entries(folder), elsewhereBefore = entries(elsewhere);
    // Empty where the entry is a pipe and not a link; the comparison after the save holds for that
    // case too.
    const QString linkTarget = QFileInfo(link).symLinkTarget();

    TimerState state;
    setStartupValues(state);
    const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, keepOld, folder);
    QCOMPARE(saved.ok, reason.isEmpty());
    QVERIFY2(saved.reason.contains(reason), qPrintable(saved.reason));
    // A save that simply renamed a new file over the name would turn the link into a regular file,
    // and the target would keep its old bytes.
    QCOMPARE(QFileInfo(link).symLinkTarget(), linkTarget);
    QCOMPARE(entries(elsewhere), elsewhereBefore);
    if (!saved.ok) {
        // The caller is told that what was there before is still in place.
        QVERIFY(saved.oldFileLeft);
        QCOMPARE(entries(folder), folderBefore);
        // True of all refused cases: the target is absent, a pipe or a folder. A regular file here
        // would mean that the save had created one.
        QCOMPARE(QFileInfo(target).isFile(), false);
        return;
    }
    QCOMPARE(readBytes(target), DefaultFile);
    QCOMPARE(saved.backupPath, keepOld ? link + QStringLiteral(".bak") : QString());
    if (keepOld)
        QCOMPARE(readBytes(saved.backupPath), old);
    // At most one entry may be added, the backup.
    QCOMPARE(entries(folder).size(), folderBefore.size() + (keepOld ? 1 : 0));
}

// A 2 GiB sparse file stands for a stray huge file: the backup must not copy
// it (which would take seconds and fill the disk) but give it a second name.
void TestSettingsFile::backupOfAHugeFileIsALink()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    {
        QFile huge(path);
        // The cast matters: 2 shifted by 30 does not fit in a 32-bit int. The enclosing block
        // closes the file before it is loaded.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 30));
    }
    TimerState state;
    const LoadResult loaded = LoadSettings(state, dir.path());
    QCOMPARE(loaded.status, LoadResult::Status::Unreadable);
    // The load stops at its size limit and names it, so the 2 GiB are not read into memory.
    QVERIFY2(loaded.error.reason.contains(QStringLiteral("16 MiB")), qPrintable(loaded.error.reason));

    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QElapsedTimer timer;
    timer.start();
    const SaveResult saved = SaveSettings(state, loaded.encoding, true, dir.path());
    // A generous limit for making a link, and a short one for copying 2 GiB.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    struct stat backup;
    QCOMPARE(::stat(QFile::encodeName(saved.backupPath).constData(), &backup), 0);
    // The same inode number proves that the backup is the old file under a second name.
    QCOMPARE(backup.st_ino, before.st_ino);
    // The new settings must be in a new file. Written into the old one, they would have replaced
    // the contents of the backup too.
    QCOMPARE(readBytes(path), DefaultFile);
}

void TestSettingsFile::backupOnAnotherFileSystem_data()
{
    QTest::addColumn<QString>("makeFile");
    QTest::addColumn<QString>("outcome");
    // This text starts the shell command, and the path of real.cfg is put after it. That is why it
    // ends in a redirection here, and in an option for truncate in the next row.
    QTest::newRow("small file: copied") << QStringLiteral("printf 'broken\\r\\n' >") << "ok";
    QTest::newRow("20 MiB file: neither linked nor copied") << QStringLiteral("truncate -s 20M") << "backup-impossible";
}

// Tavrin.cfg links to a file on another file system, where no hard link
// can reach from the settings folder: the link of the backup fails with EXDEV.
void TestSettingsFile::backupOnAnotherFileSystem()
{
    QFETCH(QString, makeFile);
    QFETCH(QString, outcome);
    TAVRIN_NEED(canTrace(), "strace cannot trace here (not installed, or ptrace is not allowed)");

    QTemporaryDir base;
    const QString work = base.filePath(QStringLiteral("work"));
    const QString out = base.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(work) && QDir().mkpath(out));
    // $1 is the settings folder, $2 the folder of the real file and $3 the tool. The && lets the
    // save run only if the file and the link could be made.
    const QString script = QStringLiteral("%1 \"$2/real.cfg\" && ln -s \"$2/real.cfg\" \"$1/Tavrin.cfg\" && "
                                          "\"$3\" save \"$1\" keep").arg(makeFile);
    // The link to the backup's name fails as it would between two file systems, which leaves
    // copying as the only way. The small file is copied; 20 MiB is over the limit of 16 MiB, so
    // the save is given up.
    const QStringList printed =
        runIsolated(injecting("link,linkat", "EXDEV", work + QStringLiteral("/Tavrin.cfg.bak")), script, work, out);
    // The tool prints the outcome, the reason and the path of the backup, a line each.
    QVERIFY2(printed.size() >= 3, qPrintable(printed.join(QLatin1Char('|'))));
    QCOMPARE(printed[0], outcome);
    const QString after = out + QStringLiteral("/real.cfg");
    if (outcome == QLatin1String("ok")) {
        QCOMPARE(printed[2], work + QStringLiteral("/Tavrin.cfg.bak"));
        QCOMPARE(readBytes(printed[2]), QByteArray("broken\r\n"));
        QCOMPARE(readBytes(after), DefaultFile);
    } else {
        QVERIFY2(printed[1].contains(QStringLiteral("16 MiB")), qPrintable(printed[1]));
        // No partial copy may be left under the backup's name.
        QCOMPARE(entries(work), QStringList{SettingsFileName});
        // truncate fills a new file with zero bytes, so this is the original, still whole.
        QCOMPARE(readBytes(after), QByteArray(20 * 1024 * 1024, '\0'));
    }
}

// The order that keeps either the old or the new file after a power cut:
// the new file reaches the disk before the rename, the folder after it.
void TestSettingsFile::newFileAndFolderReachTheDiskAroundTheRename()
{
    TAVRIN_NEED(canTrace(), "strace cannot trace here (not installed, or ptrace is not allowed)");
    QTemporaryDir dir;
    writeBytes(dir.filePath(SettingsFileName), "9,9,9\r\n");
    // -y makes strace print the path behind each file descriptor. Without it a flush of the file
    // could not be told from a flush of the folder.
    const QStringList log =
        traced({QStringLiteral("-y"), QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2")},
               {QStringLiteral("save"), dir.path()});
    // strace shows resolved paths, so a temporary folder reached through a link would not match
    // under its given name.
    const QString folder = QDir(dir.path()).canonicalPath();
    // Wants a slash and a name after the folder, so it matches a file inside it. The pattern for
    // the folder wants the path to end there.
    const QRegularExpression fileSync(QStringLiteral("f(data)?sync\\(\\d+<%1/[^>]+>").arg(QRegularExpression::escape(folder)));
    const QRegularExpression folderSync(QStringLiteral("fsync\\(\\d+<%1>\\)").arg(QRegularExpression::escape(folder)));
    const QRegularExpression rename(QStringLiteral("rename(at2?)?\\(.*\"%1/Tavrin.cfg\"").arg(QRegularExpression::escape(folder)));
    // Gives the first matching line, or -1. The cast in the last return keeps both returns of the
    // lambda the same type.
    const auto lineOf = [&log](const QRegularExpression &re) {
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (re.match(log[i]).hasMatch())
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype renamed = lineOf(rename), fileSynced = lineOf(fileSync), folderSynced = lineOf(folderSync);
    // Only the first index needs a check against -1: the chain of comparisons then forces the
    // other two to be larger.
    QVERIFY2(fileSynced >= 0 && fileSynced < renamed && renamed < folderSynced, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(readBytes(dir.filePath(SettingsFileName)), DefaultFile);
}

void TestSettingsFile::leftoversOfAKilledSaveAreRemoved()
{
    TAVRIN_NEED(canTrace(), "strace cannot trace here (not installed, or ptrace is not allowed)");
    QTemporaryDir dir;
    const QByteArray old = "9,9,9\r\n";
    writeBytes(dir.filePath(SettingsFileName), old);
    // About one random name in twenty is in one letter case or a capitalised
    // word, which the clean-up leaves alone as a name a person might give;
    // such a leftover is put aside and the save killed once more.
    const QRegularExpression generated(QStringLiteral("^Tavrin\\.cfg\\.[A-Za-z]{6}$"));
    // Matches six capitals, or five small letters after a letter of either case: ABCDEF, abcdef
    // and Abcdef, but not aBcdEf.
    const QRegularExpression wordLike(QStringLiteral("^Tavrin\\.cfg\\.([A-Z]{6}|[A-Za-z][a-z]{5})$"));
    QStringList left;
    for (int attempt = 0; attempt < 20 && left.isEmpty(); ++attempt) {
        // The kill strikes at the rename, when the new file is written but does not yet have its
        // final name. The old file must therefore be intact, and one temporary file must be left.
        traced({QStringLiteral("-e"), QStringLiteral("inject=rename,renameat,renameat2:signal=KILL")},
               {QStringLiteral("save"), dir.path()});
        QCOMPARE(readBytes(dir.filePath(SettingsFileName)), old);
        left = entries(dir.path()).filter(generated);
        // Exactly one: a larger number would mean that a leftover of an earlier attempt was not
        // removed.
        QCOMPARE(left.size(), 1);
        if (wordLike.match(left[0]).hasMatch()) {
            QVERIFY(QFile::remove(dir.filePath(left[0])));
            left.clear();
        }
    }
    // Fails if all twenty attempts gave a name that looks like a word.
    QCOMPARE(left.size(), 1);

    // Names a person may have given, and entries that are not this user's
    // regular files, stay.
    QStringList kept = {"Tavrin.cfg.backup", "Tavrin.cfg.Backup", "Tavrin.cfg.BACKUP", "Tavrin.cfg.201220",
                        "Tavrin.cfg.AbCdE", "Tavrin.cfg.AbCdEfG"};
    // These miss the pattern of six letters in mixed case in one way each: one case only, a
    // capitalised word, digits, or a letter too few or too many.
    for (const QString &name : kept)
        writeBytes(dir.filePath(name), old);
    // This link and the folder below have names that do fit the pattern, so only their kind can
    // protect them.
    QVERIFY(QFile::link(dir.filePath("Tavrin.cfg.backup"), dir.filePath("Tavrin.cfg.LiNkED")));
    QVERIFY(QDir(dir.path()).mkdir("Tavrin.cfg.FoLdEr"));
    kept << "Tavrin.cfg.LiNkED" << "Tavrin.cfg.FoLdEr";
    // Only root can give a file to another user. Without root this part is left out and the rest
    // of the test still counts.
    if (geteuid() == 0) {
        writeBytes(dir.filePath("Tavrin.cfg.OtHeRs"), old);
        QCOMPARE(::chown(QFile::encodeName(dir.filePath("Tavrin.cfg.OtHeRs")).constData(), 65534, 65534), 0);
        kept << "Tavrin.cfg.OtHeRs";
    }
    // A second leftover, with a name that fits and with partial contents. It is not added to kept,
    // so the save has to remove it along with the one from the killed run.
    writeBytes(dir.filePath("Tavrin.cfg.xYzAbC"), "9,9");

    TimerState state;
    setStartupValues(state);
    // Leftovers are removed by the next save, not by a separate call.
    const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, false, dir.path());
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    kept << SettingsFileName;
    kept.sort();
    QCOMPARE(entries(dir.path()), kept);
    QCOMPARE(readBytes(dir.filePath(SettingsFileName)), DefaultFile);
}

// Each value is a reason to refuse a save before anything on disk is touched.
enum class Refusal { DirectoryInTheWay, NoSuchDirectory, LineEndInText, CharacterShiftJisLacks, ReadBackAsUtf8 };

void TestSettingsFile::saveRefused_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory named Tavrin.cfg") << int(Refusal::DirectoryInTheWay) << "フォルダーがある";
    QTest::newRow("save directory does not exist") << int(Refusal::NoSuchDirectory) << "がありません";
    QTest::newRow("line end in a text") << int(Refusal::LineEndInText) << "6 行目のテキストに改行";
    QTest::newRow("character Shift-JIS lacks")
        << int(Refusal::CharacterShiftJisLacks) << "7 行目のテキストに Shift-JIS で書けない文字";
    QTest::newRow("Shift-JIS bytes of the texts would read back as UTF-8")
        << int(Refusal::ReadBackAsUtf8) << "UTF-8 と読み違えられる";
}

// Nothing is written, nothing is lost, and no backup is made of a file that
// is not replaced.
void TestSettingsFile::saveRefused()
{
    QFETCH(int, refusal);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QString directory = dir.path();
    const QByteArray old = "9,9,9\r\n";
    TimerState state;
    setStartupValues(state);
    switch (Refusal(refusal)) {
    case Refusal::DirectoryInTheWay:
        QVERIFY(QDir(dir.path()).mkpath(SettingsFileName));
        // A file inside the folder shows that its contents survive as well, not just the folder.
        writeBytes(dir.filePath(SettingsFileName + QStringLiteral("/inside.txt")), old);
        break;
    case Refusal::NoSuchDirectory:
        // The path is only formed and not created; the test later checks that the save did not
        // create it either.
        directory = dir.filePath(QStringLiteral("missing"));
        break;
    case Refusal::LineEndInText:
        writeBytes(dir.filePath(SettingsFileName), old);
        state.message1 = QStringLiteral("two\r\nlines");
        break;
    case Refusal::CharacterShiftJisLacks:
        writeBytes(dir.filePath(SettingsFileName), old);
        state.message2 = QStringLiteral("café");
        break;
    case Refusal::ReadBackAsUtf8:
        writeBytes(dir.filePath(SettingsFileName), old);
        // The default banners contain Shift-JIS bytes that are not valid UTF-8 and would settle
        // the encoding. With ASCII in their place, message4 alone decides, and its bytes would be
        // taken for UTF-8 by the next load.
        state.message1 = state.message2 = state.message3 = QStringLiteral("ASCII");
        state.message4 = QStringLiteral("縺ア"); // E3 81 83 41, the UTF-8 of "ぃA"
        break;
    }
    const QStringList before = entries(dir.path());

    // Asks for a backup in every case, so an empty backup path and unchanged entries show that the
    // refusal came before the backup was made.
    const SaveResult saved = SaveSettings(state, TextEncoding::ShiftJis, true, directory);
    QVERIFY(!saved.ok);
    QVERIFY2(saved.reason.contains(reason), qPrintable(saved.reason));
    // Tells this refusal apart from the failure in which only the backup could not be made.
    QVERIFY(!saved.backupImpossible);
    // False for the missing folder, since nothing can be left where nothing was.
    QCOMPARE(saved.oldFileLeft, Refusal(refusal) != Refusal::NoSuchDirectory); // no file was ever there
    QVERIFY(saved.backupPath.isEmpty());
    QCOMPARE(entries(dir.path()), before);
    if (Refusal(refusal) == Refusal::DirectoryInTheWay)
        QCOMPARE(entries(dir.filePath(SettingsFileName)), QStringList{"inside.txt"});
    else if (Refusal(refusal) == Refusal::NoSuchDirectory)
        QVERIFY(!QFileInfo::exists(directory));
    else
        QCOMPARE(readBytes(dir.filePath(SettingsFileName)), old);
}

// Where the save runs: under a limit of the file size, under strace with a
// call made to fail, or as an unprivileged user who may do this much with the
// work folder and the old file.
enum class Access { FileSizeLimit, RenameFails, FlushFails, FolderReadOnly, FileReadOnly, FileUnreadable };

void TestSettingsFile::isolatedSaveFailures_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("reason");

    // Not one byte may be written to any file, as on a full disk; the signal
    // that would end the tool is ignored, so the write fails instead.
    const QString fullDisk = QStringLiteral("trap '' XFSZ; ulimit -f 0; \"$3\" save \"$1\" %1");
    const QString save = QStringLiteral("\"$3\" save \"$1\"");
    const int sizeLimit = int(Access::FileSizeLimit);
    QTest::newRow("no room for the new file") << sizeLimit << fullDisk.arg(QString()) << "failed" << "ディスクの空き";
    // The link needs no room for data and so succeeds before the write fails. It must be removed
    // again, or each failed save would leave a backup of a file that is still in use.
    QTest::newRow("no room for the new file: the backup link made for the save is taken back")
        << sizeLimit << fullDisk.arg(QStringLiteral("keep")) << "failed" << "ディスクの空き";
    QTest::newRow("rename refused (as for a Tavrin.cfg that is a mount point)")
        << int(Access::RenameFails) << save << "failed" << "置き換えられません";
    // Renamed unflushed, the new name could hold nothing after a power cut.
    QTest::newRow("the new file cannot be flushed to disk: the old file stays")
        << int(Access::FlushFails) << save << "failed" << "ディスクの空き";
    // The file could be at fault as well as the folder; this row and the next check that the
    // message names the one that stops the save.
    QTest::newRow("folder without write permission is blamed on the folder")
        << int(Access::FolderReadOnly) << save << "failed" << "フォルダー「";
    QTest::newRow("read-only file in a writable folder is blamed on the file")
        << int(Access::FileReadOnly) << save << "failed" << "「Tavrin.cfg」が読み取り専用";
    // Without read permission the file cannot be copied, and the kernel refuses the link, so no
    // way to keep it remains.
    QTest::newRow("unreadable file that may not be linked: the backup is impossible, not the save")
        << int(Access::FileUnreadable) << save + QStringLiteral(" keep") << "backup-impossible"
        << "元のファイル「Tavrin.cfg」を読めません";
}

void TestSettingsFile::isolatedSaveFailures()
{
    QFETCH(int, access);
    QFETCH(QString, script);
    QFETCH(QString, outcome);
    QFETCH(QString, reason);
    // Each case belongs to one of three groups: a system call made to fail under strace, an
    // unprivileged user, or the plain shell with its size limit. The group decides what the
    // machine must offer and which prefix is used below.
    const bool traced = Access(access) == Access::RenameFails || Access(access) == Access::FlushFails;
    const bool unprivileged = !traced && Access(access) != Access::FileSizeLimit;
    if (traced)
        TAVRIN_NEED(canTrace(), "strace cannot trace here (not installed, or ptrace is not allowed)");
    if (unprivileged)
        TAVRIN_NEED(canDropPrivileges(), "running as root without setpriv: permissions cannot stop a write");
    if (Access(access) == Access::FileUnreadable) {
        // An ordinary user cannot give a file to another owner at all.
        if (geteuid() != 0)
            QSKIP("needs root, so that the file's owner differs from the saving user");
        TAVRIN_NEED(protectedHardLinks(), "needs fs.protected_hardlinks = 1, so that the kernel refuses "
                                          "to link another user's file");
    }

    QTemporaryDir base;
    const QString work = base.filePath(QStringLiteral("work"));
    const QString out = base.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(work) && QDir().mkpath(out));
    const QByteArray old = "9,9,9\r\n";
    const QString file = work + QStringLiteral("/") + SettingsFileName;
    writeBytes(file, old);
    // A QTemporaryDir is open to its owner only. Without these bits the other user could not reach
    // the work folder, and every case would fail for that reason.
    QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFile::ExeOther | QFile::ReadOther);
    const QFile::Permissions openFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                        | QFile::WriteOther | QFile::ExeOther;
    // The folder loses its write bit in one case only. In the other unprivileged cases it is open
    // to everyone, so that the file's own permissions are what stops the save.
    if (Access(access) == Access::FolderReadOnly)
        QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    else if (unprivileged)
        QFile::setPermissions(work, openFolder);
    // Read-only in the first case and write-only in the second; the latter shows that permission
    // to write does not help when the old contents must be kept.
    if (Access(access) == Access::FileReadOnly)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther);
    else if (Access(access) == Access::FileUnreadable)
        QFile::setPermissions(file, QFile::WriteOwner | QFile::WriteOther);

    // The order counts: the two strace cases are picked first, then the unprivileged ones, and the
    // size limit is left with an empty prefix because its script sets the limit itself.
    const QStringList prefix = Access(access) == Access::RenameFails ? injecting("rename,renameat,renameat2", "EBUSY")
                             : Access(access) == Access::FlushFails  ? injecting("fsync,fdatasync", "EIO")
                             : unprivileged                          ? asUnprivileged()
                                                                     : QStringList();
    const QStringList printed = runIsolated(prefix, script, work, out);
    // Restored before the first check, because a failed check leaves the function at once. The
    // owner needs these permissions to list the folder, read the file and remove both afterwards.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(printed.size() >= 3, qPrintable(printed.join(QLatin1Char('|'))));
    QCOMPARE(printed[0], outcome);
    QVERIFY2(printed[1].contains(reason), qPrintable(printed[1]));
    // No backup path may be reported, not even where a link was made and taken back.
    QCOMPARE(printed[2], QString());

    // Neither a temporary file nor a backup is left, whichever step failed.
    QCOMPARE(entries(work), QStringList{SettingsFileName});
    QCOMPARE(readBytes(file), old);
}

void TestSettingsFile::fileThatCannotBeOpened()
{
    TAVRIN_NEED(canDropPrivileges(), "running as root without setpriv: permissions cannot stop a read");
    QTemporaryDir base;
    const QString path = base.filePath(SettingsFileName);
    writeBytes(path, DefaultFile);
    QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFile::ExeOther | QFile::ReadOther);
    // Takes away the right to read from everyone, while the folder stays open, so the file is seen
    // but cannot be opened.
    QFile::setPermissions(path, QFile::WriteOwner);

    const QStringList printed = runIsolated(asUnprivileged(), QStringLiteral("\"$3\" load \"$1\""),
                                            base.path(), QString());
    // Needed before the contents are compared below, which this process has to read.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The tool prints the status as a number, the line and the reason. A file that exists but
    // cannot be opened is Unreadable and not Missing, and the line is 0 because no line was read.
    QCOMPARE(printed.mid(0, 3), (QStringList{QString::number(int(LoadResult::Status::Unreadable)),
                                            QStringLiteral("0"), QStringLiteral("ファイルを開けません")}));
    // The bytes were valid settings all along, so the permissions alone caused the failure.
    QCOMPARE(readBytes(path), DefaultFile);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
