/*
 * Tests reading and writing the options file. The reading tests write an INI file by hand, load it
 * and compare all options at once through describe(), together with the keys named in the reported
 * problem. The writing tests change single keys and check that the rest of the file survives.
 * Failed writes are tested twice: in this process with a folder in the way or a missing folder,
 * and in a separate process where permissions or a failing flush stop the write.
 */
#include "options.h"

#include "isolation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesDefaults();
    void readsEachValue_data();
    void readsEachValue();
    void writeKeepsEveryOtherKey();
    void writeFailureCarriesTheReason();
    void writeRefusedByPermissions_data();
    void writeRefusedByPermissions();
};

namespace {

// The file is closed on return, so the bytes are there for the load that follows. A failed open
// ends this helper only, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts all options in one string, so a single comparison covers them and a failure shows every
// value. Booleans appear as 0 or 1.
QString describe(const Options &o)
{
    return QStringLiteral("open=%1 screen=%2 always=%3 full=%4 log=%5")
        .arg(o.speakerOpen).arg(o.speakerScreen).arg(o.speakerAlways).arg(o.fullScreen).arg(o.logTalks);
}

} // namespace

void TestOptions::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const OptionsLoad loaded = OptionsFile(dir.path()).load();
    // A default-constructed Options is the reference, so the test holds no second list of
    // defaults.
    QCOMPARE(describe(loaded.options), describe(Options()));
    QVERIFY(loaded.problem.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty()); // reading writes nothing
}

void TestOptions::readsEachValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("blamed"); // keys the problem names; empty: no problem

    // Covers several spellings at once: true, TRUE, 1 and 0 are all accepted as booleans.
    QTest::newRow("every choice set")
        << QByteArray("[speaker]\nopen=true\nscreen=HDMI-1\nalways=1\n[window]\nfullscreen=TRUE\n[log]\nenabled=0\n")
        << "open=1 screen=HDMI-1 always=1 full=1 log=0" << "";
    // Neither "yes please" nor "2" counts as a yes, so both fall back to 0 and both keys are
    // named, in this order. The valid log value in the same file is still used: one bad value does
    // not discard the others.
    QTest::newRow("words that are no yes or no")
        << QByteArray("[speaker]\nopen=yes please\n[window]\nfullscreen=2\n[log]\nenabled=true\n")
        << "open=0 screen= always=0 full=0 log=1" << "speaker/open、window/fullscreen";
    // The INI escape \x7 becomes a control character inside the name. The name is dropped, but
    // open=true in the same group still counts.
    QTest::newRow("a screen name with a control character")
        << QByteArray("[speaker]\nscreen=\"HDMI\\x7-1\"\nopen=true\n") << "open=1 screen= always=0 full=0 log=0"
        << "speaker/screen";
    // 200 characters is the longest name accepted. The row after this one adds one more A, and 201
    // are refused.
    const QByteArray longest(200, 'A');
    QTest::newRow("a screen name of 200 characters")
        << "[speaker]\nscreen=" + longest + "\n" << "open=0 screen=" + QString::fromLatin1(longest) + " always=0 full=0 log=0"
        << "";
    QTest::newRow("a screen name longer than any screen's")
        << "[speaker]\nscreen=" + longest + "A\nopen=true\n" << "open=1 screen= always=0 full=0 log=0"
        << "speaker/screen";
    // QSettings reads an unquoted comma as a separator and returns a list, not a string. The name
    // is reported and not pieced together again.
    QTest::newRow("a list where a name belongs")
        << QByteArray("[speaker]\nscreen=a, b\n") << "open=0 screen= always=0 full=0 log=0" << "speaker/screen";
    // The empty last column means that unknown entries are not reported as a problem either.
    QTest::newRow("unknown groups and keys are left alone")
        << QByteArray("[web]\nport=8080\n[speaker]\ncolour=blue\n") << "open=0 screen= always=0 full=0 log=0" << "";
}

void TestOptions::readsEachValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, options);
    QFETCH(QString, blamed);
    QTemporaryDir dir;
    writeFile(dir.filePath(OptionsFileName), file);
    const OptionsLoad loaded = OptionsFile(dir.path()).load();
    QCOMPARE(describe(loaded.options), options);
    // Compared in both directions, because the contains() below is true for every text when blamed
    // is empty.
    QCOMPARE(loaded.problem.isEmpty(), blamed.isEmpty());
    QVERIFY2(loaded.problem.contains(blamed), qPrintable(loaded.problem));
}

void TestOptions::writeKeepsEveryOtherKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(OptionsFileName);
    // Holds one key that the options do not know and one that they do; neither is the target of
    // the writes below.
    writeFile(path, "[web]\nport=8080\n[speaker]\nscreen=DP-2\n");
    const OptionsFile file(dir.path());
    QVERIFY(file.write(OptionKey::LogTalks, true).ok);
    // The second write must also keep what the first one added, which the final load confirms with
    // log=1.
    QVERIFY(file.write(OptionKey::SpeakerOpen, true).ok);
    // Reads the file with plain QSettings, so the check on web/port does not depend on
    // OptionsFile, which ignores that key.
    const QSettings back(path, QSettings::IniFormat);
    QCOMPARE(back.value("web/port").toString(), QStringLiteral("8080"));
    QCOMPARE(back.value("speaker/screen").toString(), QStringLiteral("DP-2"));
    const OptionsLoad loaded = file.load();
    QCOMPARE(describe(loaded.options), QStringLiteral("open=1 screen=DP-2 always=0 full=0 log=1"));
    // The file is still the only one listed, so the writes have put no visible helper file beside
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({OptionsFileName}));
}

void TestOptions::writeFailureCarriesTheReason()
{
    QTemporaryDir dir;
    // First the name is taken by a folder; further down, the folder that should hold the file does
    // not exist. Both must fail with a reason and not silently.
    QVERIFY(QDir(dir.path()).mkdir(OptionsFileName));
    const OptionWrite folder = OptionsFile(dir.path()).write(OptionKey::LogTalks, true);
    QVERIFY(!folder.ok);
    QVERIFY(!folder.reason.isEmpty());
    const OptionWrite gone = OptionsFile(dir.filePath("removed")).write(OptionKey::LogTalks, true);
    QVERIFY(!gone.ok);
    QVERIFY(!gone.reason.isEmpty());
}

// Folder and File name what lacks write permission; FlushFails needs no permissions, but a failing
// system call.
enum class Denied { Folder, File, FlushFails };

void TestOptions::writeRefusedByPermissions_data()
{
    QTest::addColumn<int>("denied");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder without write permission") << int(Denied::Folder) << "書き込みが許可されていない";
    QTest::newRow("read-only file in a writable folder") << int(Denied::File) << "読み取り専用";
    QTest::newRow("the new file cannot be flushed to disk") << int(Denied::FlushFails) << "ディスクの空き";
}

// The write runs in a process of its own, as a user whom the permissions
// stop, or with every flush to disk failing; the file keeps its bytes.
void TestOptions::writeRefusedByPermissions()
{
    QFETCH(int, denied);
    QFETCH(QString, reason);
    // Each way of failing has its own requirement: strace for the flush, and a user without root's
    // powers for the permissions, which do not stop root.
    if (Denied(denied) == Denied::FlushFails)
        TAVRIN_NEED(canTrace(), "strace cannot trace here (not installed, or ptrace is not allowed)");
    else
        TAVRIN_NEED(canDropPrivileges(), "running as root without setpriv: permissions cannot stop a write");
    QTemporaryDir base;
    const QString path = base.filePath(OptionsFileName);
    const QByteArray old = "[speaker]\nscreen=DP-2\n";
    writeFile(path, old);
    // The bits for other users make the difference. In the Folder row they may read and enter the
    // folder but not write in it; in the File row they may write there, while the file itself
    // loses its write bit even for the owner.
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther
                                           | (Denied(denied) == Denied::File ? QFile::WriteOther : QFile::Permissions()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther
                                    | (Denied(denied) == Denied::File ? QFile::Permissions() : QFile::WriteOwner));

    // The prefix is the command under which the tool is started: strace with both flush calls
    // failing with EIO, or a change to an unprivileged user.
    const QStringList prefix = Denied(denied) == Denied::FlushFails ? injecting("fsync,fdatasync", "EIO") : asUnprivileged();
    // In the script, $1 is the folder and $3 the tool to run.
    const QStringList printed =
        runIsolated(prefix, QStringLiteral("\"$3\" option \"$1\" log/enabled true"), base.path(), QString());
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Checked before the lines are used by index: the first is the outcome, the second the reason.
    QVERIFY2(printed.size() >= 2, qPrintable(printed.join(QLatin1Char('|'))));
    QCOMPARE(printed[0], QStringLiteral("failed"));
    QVERIFY2(printed[1].contains(reason), qPrintable(printed[1]));
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), old);
    // Hidden files are included, so a temporary file left by the failed write would be noticed.
    QCOMPARE(QDir(base.path()).entryList(QDir::Files | QDir::Hidden), QStringList{OptionsFileName});
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
