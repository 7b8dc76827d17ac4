/*
 * Runs readProgrammeFile and saveProgrammeCsv on real entries in a temporary folder made anew for
 * every row, and judges them from outside: by the result and its message, the folder's listing and
 * the bytes on disk. Each slot ending in _data fills a table, and Qt Test calls the slot of the
 * same name once per row, which fetches the columns by name. Messages are matched by fragments, so
 * the text around them may change. The permission rows go through a separate program, because a
 * process running as root is not stopped by permission bits.
 */
#include "isolation.h"
#include "notregular.h"
#include "programmefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Opening and saving a programme file: whatever lies at the name, nothing
// blocks, nothing is half read, and a save never loses the file it replaces.
class TestProgrammeFile : public QObject
{
    Q_OBJECT

private slots:
    void notRegularIsRefusedWithoutBlocking_data();
    void notRegularIsRefusedWithoutBlocking();
    void hostileContentIsRefusedNamingTheFile_data();
    void hostileContentIsRefusedNamingTheFile();
    void xmlIsToldFromCsv_data();
    void xmlIsToldFromCsv();
    void saveKeepsTheOldFile_data();
    void saveKeepsTheOldFile();
    void saveRefusesWhatWouldNotReadBack();
    void saveIntoAFolderThatWasDeleted();
    void permissionsAreBlamedOnWhatStopsThem_data();
    void permissionsAreBlamedOnWhatStopsThem();
};

namespace {

// Some expected causes below spell this name out, such as 「Tavrin-programme.csv」が読み取り専用, so a new
// name has to be changed there as well.
const QString Name = QStringLiteral("Tavrin-programme.csv");

// Stands for the file that was there before; tests compare it byte for byte, so its byte-order
// mark and CRLF line ends count too. The text may follow \xBF directly because 題 is no hex digit;
// a letter from a to f there would be taken into the escape.
const QByteArray Csv = "\xEF\xBB\xBF題目,口演,討論\r\n講演 1,12,3\r\n講演 2,25,5\r\n";

// A failed check in this helper marks the test as failed but returns only from the helper, so the
// caller runs on. The bytes are flushed when file goes out of scope, before the caller reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marker keeps a file that cannot be opened from comparing equal to an empty one, and it shows
// in the failure output.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Hidden and System bring in dot files, dangling links and special files, so a leftover of such a
// kind cannot go unseen. The order by name lets a listing be compared with a fixed list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// With a title this is the smallest programme the tests save; with an empty title it is one that a
// save has to refuse.
Programme oneTalk(const QString &title)
{
    Programme p;
    Talk t;
    t.title = title;
    t.talkMinutes = 12;
    t.discussionMinutes = 3;
    p.talks.append(t);
    return p;
}

// A large file whose first bytes are given; the rest is a hole that takes no
// disk and is never read.
void writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(head), head.size());
    QVERIFY(file.resize(size));
}

// How a row's bytes become the file: Bytes writes them as the whole content, SparseXml as the head
// of a file one byte over MaxScheduleXmlBytes, so that the row need not carry that much data.
enum class Fixture { Bytes, SparseXml };

// Puts prefix in front of the tool's command line and returns the output in lines. With a prefix
// of a and b, the program started is a, with the arguments b, tool, mode and path; with an empty
// prefix it is the tool itself.
QStringList runTool(const QStringList &prefix, const QString &mode, const QString &path)
{
    QStringList command = prefix;
    command << QStringLiteral(PROGRAMME_TOOL) << mode << path;
    QProcess process;
    // The second parameter is a const reference to command, so start sees the list without its
    // first word whichever argument is evaluated first.
    process.start(command.takeFirst(), command);
    // Also false when the program could not be started. The one-element list then fails the
    // caller's check for at least two lines, which prints it.
    if (!process.waitForFinished(30000))
        return {QStringLiteral("(did not finish)")};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}

} // namespace

// Crosses both operations with the kinds in AllNotRegular, so a kind added there is tested for
// reading and saving alike. The kind travels as an int and is cast back in the test.
void TestProgrammeFile::notRegularIsRefusedWithoutBlocking_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("kind");
    for (const bool save : {false, true}) {
        for (const NotRegular kind : AllNotRegular)
            QTest::addRow("%s: %s", save ? "save" : "read", describe(kind)) << save << int(kind);
    }
}

void TestProgrammeFile::notRegularIsRefusedWithoutBlocking()
{
    QFETCH(bool, save);
    QFETCH(int, kind);
    const NotRegular entry = NotRegular(kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(Name);
    QVERIFY(makeNotRegular(path, entry));
    const bool dangling = entry == NotRegular::DanglingLink;

    // Made after the entry and before the call under test, and in scope until the slot ends.
    // Opening a FIFO with nobody at its other end, for one, blocks, which would hang the whole run
    // instead of failing one row.
    BlockWatch watch(QTest::currentDataTag(), 3000);
    QString message;
    QString expected;
    if (save) {
        const ProgrammeSave saved = saveProgrammeCsv(path, oneTalk(QStringLiteral("講演")));
        QVERIFY(!saved.ok);
        message = saved.reason;
        // Saving tells three cases apart: a link that leads nowhere, a folder, and anything else
        // that is not a regular file.
        expected = dangling ? QStringLiteral("リンク先がない")
            : entry == NotRegular::Directory ? QStringLiteral("フォルダー") : QStringLiteral("普通のファイルでは");
    } else {
        const ProgrammeFileRead read = readProgrammeFile(path);
        QVERIFY(!read.ok());
        QVERIFY(read.csv.programme.isEmpty());
        message = read.error;
        // Reading reports a dangling link as a missing file, and a folder gets the general wording
        // here, unlike when saving.
        expected = dangling ? QStringLiteral("ファイルがありません") : QStringLiteral("普通のファイルでは");
    }
    QVERIFY2(message.contains(Name) && message.contains(expected), qPrintable(message));
    QVERIFY2(stillNotRegular(path, entry), "the entry was changed, or something was made where a link leads");
    // filter keeps names that contain .bak, so this also catches numbered backups: a refused save
    // may not have set anything aside.
    QCOMPARE(entries(dir.path()).filter(QStringLiteral(".bak")), QStringList());
}

void TestProgrammeFile::hostileContentIsRefusedNamingTheFile_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QByteArray>("bytes");
    // Plain literals streamed into a QString column are converted from UTF-8, so the Japanese
    // causes need no wrapper.
    QTest::addColumn<QString>("cause");

    const int bytes = int(Fixture::Bytes);
    QTest::newRow("a picture (NUL bytes)") << bytes << QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") << "テキストのファイルではありません";
    // The comma, the digits and the line breaks each take one zero byte in UTF-16, in either byte
    // order. size() counts 16-bit units, hence the factor of two for the length in bytes.
    const QString utf16 = QStringLiteral("題目,口演\n講演,12\n");
    QTest::newRow("UTF-16 without its byte-order mark (NUL bytes)")
        << bytes << QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
        << "テキストのファイルではありません";
    // The length has to be given: built from the bare literal, the array would stop at the first
    // NUL, after five of the eight bytes.
    QTest::newRow("a spreadsheet's workbook (.xlsx)") << bytes << QByteArray("PK\x03\x04\x14\0\x06\0", 8) << "CSV UTF-8";
    QTest::newRow("an old spreadsheet workbook (.xls)") << bytes << QByteArray::fromHex("D0CF11E0A1B11AE10000") << "CSV UTF-8";
    QTest::newRow("an empty file") << bytes << QByteArray() << "空です";
    QTest::newRow("a bad line: the message names the file and the line")
        << bytes << QByteArray("題目,口演\n講演 1,12\n講演 2,十二\n") << "3 行目";
    // The loop ends at the first size above the limit, so the file is over by at most one line.
    // Each added line is a title with 12 minutes, which leaves the size as the thing to complain
    // about.
    QByteArray big = "題目,口演\n";
    while (big.size() <= MaxProgrammeCsvBytes)
        big += "とても長い題目の講演、とても長い題目の講演、とても長い題目の講演,12\n";
    QTest::newRow("a CSV over its limit, though under the XML one") << bytes << big << "大きすぎます";
    // The XML declaration in the head is needed for the larger limit to apply; the size itself
    // comes from the test, through writeSparse.
    QTest::newRow("a schedule XML over its limit") << int(Fixture::SparseXml) << QByteArray("<?xml version=\"1.0\"?>\n<schedule>")
                                                   << "大きすぎます";
}

void TestProgrammeFile::hostileContentIsRefusedNamingTheFile()
{
    QFETCH(int, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(Name);
    if (Fixture(fixture) == Fixture::SparseXml)
        writeSparse(path, bytes, MaxScheduleXmlBytes + 1);
    else
        writeBytes(path, bytes);

    const ProgrammeFileRead read = readProgrammeFile(path);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(QStringLiteral("「%1」").arg(Name)) && read.error.contains(cause), qPrintable(read.error));
    // Both halves of the result must be empty whichever reader was chosen, so a caller that
    // overlooks the error finds no partial data.
    QVERIFY(read.csv.programme.isEmpty());
    QVERIFY(read.schedule.schedule.days.isEmpty());
}

void TestProgrammeFile::xmlIsToldFromCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xml");

    const QByteArray schedule = "<schedule><day index=\"1\" date=\"2026-03-09\"><room name=\"B\"><event id=\"1\">"
                                "<start>13:00</start><duration>00:15</duration><title>講演</title>"
                                "<persons><person>山田 太郎</person></persons></event></room></day></schedule>\n";
    QTest::newRow("a CSV with a byte-order mark") << Csv << false;
    QTest::newRow("a CSV with an angle bracket first on a later line") << QByteArray("題目,口演\n<招待講演> 講演,25\n") << false;
    QTest::newRow("an XML declaration") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + schedule << true;
    QTest::newRow("an element after a byte-order mark and blank lines") << "\xEF\xBB\xBF\r\n\r\n  " + schedule << true;
    const QString text = QString::fromUtf8(schedule);
    // Holds NUL bytes like the unmarked UTF-16 text that is refused above; the mark in front is
    // what makes it readable as XML.
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) << true;
    // The comment alone is as long as the whole CSV limit, so the file is over it before the
    // schedule begins. The row passes only if the kind is settled before a size limit is applied.
    QByteArray large = "<?xml version=\"1.0\"?>\n<!-- ";
    large += QByteArray(int(MaxProgrammeCsvBytes), 'x') + " -->\n" + schedule;
    QTest::newRow("an XML over the CSV limit") << large << true;
}

void TestProgrammeFile::xmlIsToldFromCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xml);
    QTemporaryDir dir;
    // The extension says neither CSV nor XML, so the content has to decide.
    const QString path = dir.filePath(QStringLiteral("programme.data"));
    writeBytes(path, bytes);

    const ProgrammeFileRead read = readProgrammeFile(path);
    // Checked before ok(), since the kind must be right even where the schedule reader then
    // refuses the content.
    QCOMPARE(read.kind, xml ? ProgrammeFileRead::Kind::ScheduleXml : ProgrammeFileRead::Kind::Csv);
    if (xml) {
        // Whether the schedule reads is the schedule reader's own matter;
        // what it says is told as the file's.
        QVERIFY2(read.ok() || read.error.contains(QStringLiteral("「programme.data」")), qPrintable(read.error));
        QVERIFY2(!read.error.contains(QStringLiteral("大きすぎ")), qPrintable(read.error));
    } else {
        QVERIFY2(read.ok(), qPrintable(read.error));
        QVERIFY(!read.csv.programme.isEmpty());
    }
}

void TestProgrammeFile::saveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("before"); // what lies there: none, file, file+bak, link, leftover
    // The complete listing expected afterwards, in the order entries() gives, so a stray temporary
    // file fails the row as well.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("backup"); // the entry that holds the old bytes afterwards

    QTest::newRow("a new file: nothing to keep") << "none" << QStringList{Name} << QString();
    QTest::newRow("an old file is kept as .bak") << "file" << QStringList{Name, Name + ".bak"} << Name + ".bak";
    QTest::newRow("an earlier backup is never written: the next name is taken")
        << "file+bak" << QStringList{Name, Name + ".bak", Name + ".bak.1"} << Name + ".bak.1";
    // The backup takes the link's name, not that of the file behind it. elsewhere.csv comes last
    // because the sort is case-sensitive and puts the capital T before e.
    QTest::newRow("a link to a regular file is kept and its file replaced")
        << "link" << QStringList{Name, Name + ".bak", "elsewhere.csv"} << Name + ".bak";
    QTest::newRow("what a killed save left behind is removed")
        << "leftover" << QStringList{Name, Name + ".bak"} << Name + ".bak";
}

void TestProgrammeFile::saveKeepsTheOldFile()
{
    QFETCH(QString, before);
    QFETCH(QStringList, after);
    QFETCH(QString, backup);
    QTemporaryDir dir;
    const QString path = dir.filePath(Name);
    const QByteArray old = Csv;
    // Differs from old so that the checks can tell which of the two backups holds which version.
    const QByteArray earlier = "題目,口演\r\nもっと前の版,12\r\n";
    // Where the old bytes go. In the link row path becomes a link to this file, so the file is
    // written first and the link made after it.
    const QString target = before == QLatin1String("link") ? dir.filePath(QStringLiteral("elsewhere.csv")) : path;
    if (before != QLatin1String("none"))
        writeBytes(target, old);
    if (before == QLatin1String("file+bak"))
        writeBytes(path + QStringLiteral(".bak"), earlier);
    if (before == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    // The saved name plus a dot and six letters is the shape QSaveFile gives its temporary files.
    // The listing below then requires this one to be gone.
    if (before == QLatin1String("leftover"))
        writeBytes(path + QStringLiteral(".XkTrqa"), "half written");

    const Programme programme = oneTalk(QStringLiteral("新しい版"));
    const ProgrammeSave saved = saveProgrammeCsv(path, programme);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(entries(dir.path()), after);
    // Opening path follows a link, so in the link row this shows that the new bytes reached the
    // file behind it; the next check shows that path itself is still a link.
    QCOMPARE(readBytes(path), writeProgrammeCsv(programme));
    if (before == QLatin1String("link"))
        QVERIFY(QFileInfo(path).isSymLink());
    // An empty name marks the row where nothing lay there before, so there are no old bytes to
    // look for.
    if (!backup.isEmpty())
        QCOMPARE(readBytes(dir.filePath(backup)), old);
    if (before == QLatin1String("file+bak"))
        QCOMPARE(readBytes(path + QStringLiteral(".bak")), earlier);
    const ProgrammeFileRead back = readProgrammeFile(path);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QVERIFY(back.csv.programme == programme);
}

void TestProgrammeFile::saveRefusesWhatWouldNotReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(Name);
    writeBytes(path, Csv);
    // One programme without talks and one whose only talk has no title. Both are tried on the same
    // file, so the second round relies on the first having left it alone, which the listing and
    // the bytes confirm.
    for (const Programme &unreadable : {Programme(), oneTalk(QString())}) {
        const ProgrammeSave saved = saveProgrammeCsv(path, unreadable);
        QVERIFY(!saved.ok);
        QVERIFY2(saved.reason.contains(QStringLiteral("保存しませんでした")), qPrintable(saved.reason));
        QCOMPARE(entries(dir.path()), QStringList{Name});
        QCOMPARE(readBytes(path), Csv);
    }
}

void TestProgrammeFile::saveIntoAFolderThatWasDeleted()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().rmdir(folder));
    const ProgrammeSave saved = saveProgrammeCsv(folder + QLatin1Char('/') + Name, oneTalk(QStringLiteral("講演")));
    QVERIFY(!saved.ok);
    QVERIFY2(saved.reason.contains(QStringLiteral("フォルダーがありません")), qPrintable(saved.reason));
    // The parent must stay empty: the save may not create the missing folder again to make room
    // for the file.
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestProgrammeFile::permissionsAreBlamedOnWhatStopsThem_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("filePermissions");
    QTest::addColumn<QString>("cause");

    // Owner and other bits are set alike, so the tool meets the same limits whether it runs as the
    // file's owner or as another user.
    const int readOnly = int(QFile::ReadOwner | QFile::ReadOther);
    const int unreadable = int(QFile::WriteOwner | QFile::WriteOther);
    // Both the folder and the file forbid writing here; the message has to blame the folder.
    QTest::newRow("save into a folder without write permission") << "save" << false << readOnly << "フォルダー「";
    // Renaming a new file over this one would need write permission on the folder only, which is
    // given, so the file's own read-only state has to be noticed for the save to be refused.
    QTest::newRow("save over a read-only file") << "save" << true << readOnly << "「Tavrin-programme.csv」が読み取り専用";
    // The kernel lets no one link another user's file they cannot read, so
    // the backup has to be a copy, which cannot read it either.
    QTest::newRow("save over a file that may be written but not read: no backup, so no save")
        << "save" << true << unreadable << "元のファイル「Tavrin-programme.csv」を読めません";
    QTest::newRow("read a file without read permission") << "read" << true << unreadable
                                                           << "「Tavrin-programme.csv」を読み込めませんでした。\nファイルを読み込めません（読み取りが許可されていない";
}

void TestProgrammeFile::permissionsAreBlamedOnWhatStopsThem()
{
    QFETCH(QString, mode);
    QFETCH(bool, folderWritable);
    QFETCH(int, filePermissions);
    QFETCH(QString, cause);
    // Root passes over permission bits, so under root these rows mean something only if the tool
    // can run as someone else.
    TAVRIN_NEED(canDropPrivileges(), "running as root without setpriv: permissions cannot stop a write");
    // Picks out the row with the unreadable file by its values, not its tag, so a change to
    // unreadable in the table has to be made here too. The owner may hard-link a file even without
    // read permission, hence the need for a second user.
    if (mode == QLatin1String("save") && QFile::Permissions(filePermissions) == (QFile::WriteOwner | QFile::WriteOther)) {
        if (geteuid() != 0)
            QSKIP("needs root, so that the file's owner differs from the saving user");
        TAVRIN_NEED(protectedHardLinks(), "needs fs.protected_hardlinks = 1, so that the kernel refuses "
                                          "to link another user's file");
    }
    QTemporaryDir base;
    const QString work = base.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString path = work + QLatin1Char('/') + Name;
    writeBytes(path, Csv);
    // QTemporaryDir makes its folder for the owner alone; without the execute bit for others the
    // tool could not get through to work at all.
    QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFile::ExeOther | QFile::ReadOther);
    // Read and execute stay on in either case, so the file can always be reached and only writing
    // into the folder is in question.
    QFile::Permissions folder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    if (folderWritable)
        folder |= QFile::WriteOwner | QFile::WriteOther;
    QFile::setPermissions(work, folder);
    QFile::setPermissions(path, QFile::Permissions(filePermissions));

    const QStringList printed = runTool(asUnprivileged(), mode, path);
    // Permissions come back before the first check, because a failed check returns at once, and
    // the folder must be writable for its removal and the file readable for the comparison below.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(printed.size() >= 2, qPrintable(printed.join(u'|')));
    QCOMPARE(printed[0], QStringLiteral("failed"));
    // The first line is the verdict; the rest is joined again because a message may run over
    // several lines, as the one for reading does.
    const QString message = printed.mid(1).join(u'\n');
    QVERIFY2(message.contains(cause), qPrintable(message));
    QCOMPARE(entries(work), QStringList{Name});
    QCOMPARE(readBytes(path), Csv);
}

// Builds main around a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestProgrammeFile)
#include "tst_programmefile.moc"
