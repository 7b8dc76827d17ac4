/*
 * Exercises the plug-in loader from outside: which folder it takes plug-ins from, which files it
 * turns down, and the message it leaves in why, in Japanese and in English. A typical test puts a
 * copy of a built plug-in, or junk, into the plug-in folder, asks plugins::entry for a symbol,
 * then looks at the result and the text. The tests share that folder and one process, so what a
 * test changes on the folder is undone before the checks that could end it early, and a plug-in
 * once loaded cannot serve again to show a refusal.
 */
#include "plugins.h"

#include "japanesetext.h"
#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstring>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

using Answer = int (*)();

class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAnEntryFromTheProgramsOwnFolder();
    void aProvidedEntryIsUsedWithoutLoading();
    void whatCannotBeHadIsToldInJapanese_data();
    void whatCannotBeHadIsToldInJapanese();
    void onlyTheFolderOfThisBuildOrInstallation_data();
    void onlyTheFolderOfThisBuildOrInstallation();
    void aPluginPlantedNearTheProgramIsNotLoaded();
    void aPluginCutShortIsRefused_data();
    void aPluginCutShortIsRefused();
    void aPluginOthersCanChangeIsRefused_data();
    void aPluginOthersCanChangeIsRefused();
    void whatCannotBeHadIsToldInEnglish_data();
    void whatCannotBeHadIsToldInEnglish();
};

namespace {

// The folder of this build where the loader looks for the test's plug-ins.
QString pluginFolder()
{
    // Fixed at compile time by a macro that must expand to a string literal. It is compared as
    // text with plugins::folders(), so its spelling matters, not only the directory it names.
    return QStringLiteral(TAVRIN_TEST_PLUGIN_DIR);
}

// A copy of a built plug-in under another name in the plug-in folder.
bool copyPlugin(const QString &from, const char *name, qint64 keep = -1)
{
    const QString to = pluginFolder() + QStringLiteral("/lib") + QLatin1String(name) + QStringLiteral(".so");
    // QFile::copy never overwrites, so a file left by an earlier run would make it fail.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    // QFile::copy takes over the source's mode, which depends on the umask of the build; 0644
    // keeps a group-writable source from being refused for the wrong reason. A negative keep
    // leaves the file whole, while 64 leaves its first 64 bytes.
    return copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
        && (keep < 0 || copy.resize(keep));
}

QString testPlugin()
{
    return pluginFolder() + QStringLiteral("/libtavrin-testplugin.so");
}

} // namespace

// Qt Test runs this once before the other slots, and a failure here stops the run. Two tests below
// open the folder to 0777 for a moment; if one was killed then, the loader would refuse everything
// in the folder until the mode is put back.
void TestPlugins::initTestCase()
{
    // As the build made it, whatever a run stopped half-way left.
    QCOMPARE(::chmod(QFile::encodeName(pluginFolder()).constData(), 0755), 0);
}

void TestPlugins::loadsAnEntryFromTheProgramsOwnFolder()
{
    QString why;
    const auto answer = plugins::entryAs<Answer>("tavrin-testplugin", "tavrin_test_answer", &why);
    QVERIFY2(answer, qPrintable(why));
    QCOMPARE(answer(), 42);
    // Exactly one folder: a second entry in this list would be a second place to load from.
    QCOMPARE(plugins::folders(), QStringList(pluginFolder()));
    // Loaded once, the same entry comes back.
    QVERIFY(plugins::entryAs<Answer>("tavrin-testplugin", "tavrin_test_answer") == answer);
}

// Returns something other than the 42 of the built plug-in, so the result shows which function was
// reached.
int seven()
{
    return 7;
}

void TestPlugins::aProvidedEntryIsUsedWithoutLoading()
{
    // The cast only fits the function into the common pointer type. It has to be called as int()
    // again, which is why the entry is asked for as Answer below.
    plugins::provide("tavrin-linked-in", "tavrin_test_answer", reinterpret_cast<QFunctionPointer>(&seven));
    const auto answer = plugins::entryAs<Answer>("tavrin-linked-in", "tavrin_test_answer");
    QVERIFY(answer);
    QCOMPARE(answer(), 7);
}

void TestPlugins::whatCannotBeHadIsToldInJapanese_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QString>("told");
    QTest::newRow("no such plug-in") << QByteArray("tavrin-nowhere") << QByteArray("x")
                                     << QStringLiteral("「libtavrin-nowhere.so」が見つかりません");
    // This plug-in loads in the first test, so only the missing symbol can be the cause here.
    QTest::newRow("no such entry") << QByteArray("tavrin-testplugin") << QByteArray("tavrin_test_nothing")
                                   << QStringLiteral("「libtavrin-testplugin.so」が、このプログラムと版が合いません");
    QTest::newRow("not a shared object") << QByteArray("tavrin-broken") << QByteArray("x")
                                         << QStringLiteral("「libtavrin-broken.so」を読み込めません");
}

void TestPlugins::whatCannotBeHadIsToldInJapanese()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, symbol);
    QFETCH(QString, told);
    // Written for each row, though only the row for tavrin-broken asks for it. It is closed before
    // the loader is called, so that the text has reached the disk.
    QFile broken(pluginFolder() + QStringLiteral("/libtavrin-broken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not an ELF file\n");
    broken.close();
    QString why;
    QVERIFY(!plugins::entry(name.constData(), symbol.constData(), &why));
    QVERIFY2(why.contains(told), qPrintable(why));
    // In words for the chair: no folder, which no one in the hall can use.
    QVERIFY2(!why.contains(QLatin1Char('/')), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("インストールし直す")), qPrintable(why));
}

// Two rules are pinned down. Inside the build tree the folder is lib/tavrin beside the program's
// own folder, as long as that stays in the tree: /tmp/build/app gives /tmp/build/lib/tavrin, but
// /tmp/build itself would lead to /tmp and gives nothing. Elsewhere the program's folder must end
// in libexec/tavrin, and what stands before it is the prefix. An empty result means there is no
// folder to load from.
void TestPlugins::onlyTheFolderOfThisBuildOrInstallation_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("buildTree");
    QTest::addColumn<QString>("folder");
    const QString tree = QStringLiteral("/tmp/build");
    QTest::newRow("the build's program: the build's own folder") << "/tmp/build/app" << tree << "/tmp/build/lib/tavrin";
    QTest::newRow("a test program deeper in the build tree")
        << "/tmp/build/tests/platform" << tree << "/tmp/build/tests/lib/tavrin";
    QTest::newRow("a program at the top of the build tree: nothing outside it") << "/tmp/build" << tree << "";
    QTest::newRow("installed under /usr") << "/usr/libexec/tavrin" << tree << "/usr/lib/x86_64-linux-gnu/tavrin";
    QTest::newRow("installed under another prefix")
        << "/opt/t/libexec/tavrin" << tree << "/opt/t/lib/x86_64-linux-gnu/tavrin";
    QTest::newRow("a copy of the program elsewhere") << "/home/chair/Downloads" << tree << "";
    // A plain prefix comparison would accept this one; the match has to end at a slash.
    QTest::newRow("a build tree whose name merely begins alike") << "/tmp/build2/app" << tree << "";
    QTest::newRow("a folder only named like the installation's") << "/tmp/build/libexec/tavrin" << "/srv/other"
                                                                  << "/tmp/build/lib/x86_64-linux-gnu/tavrin";
    QTest::newRow("no build tree known") << "/tmp/build/app" << "" << "";
}

void TestPlugins::onlyTheFolderOfThisBuildOrInstallation()
{
    QFETCH(QString, program);
    QFETCH(QString, buildTree);
    QFETCH(QString, folder);
    const plugins::Layout layout{buildTree, QStringLiteral("libexec/tavrin"),
                                 QStringLiteral("lib/x86_64-linux-gnu/tavrin")};
    QCOMPARE(plugins::folderFor(program, layout), folder);
}

// Where a program of the build tree used to look first: the installation's
// folder reckoned from its own place (for a build in /tmp/build, /tmp/lib/...).
void TestPlugins::aPluginPlantedNearTheProgramIsNotLoaded()
{
    // Two folders up from the program, then the installed path: from /tmp/build/tests/platform
    // that starts at /tmp/build. cleanPath folds the dots away, so that the comparison below is
    // between plain paths.
    const QString near = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../")
                                         + QStringLiteral(TAVRIN_INSTALLED_PLUGIN_DIR));
    QVERIFY(near != pluginFolder());
    QVERIFY(QDir().mkpath(near));
    const QString planted = near + QStringLiteral("/libtavrin-planted.so");
    QFile::remove(planted);
    QVERIFY(QFile::copy(testPlugin(), planted));
    QString why;
    const bool loaded = plugins::entry("tavrin-planted", "tavrin_test_answer", &why);
    // Removed before the checks, because a failing QVERIFY returns at once and would leave the
    // planted file behind. rmpath takes away only folders that are empty.
    QFile::remove(planted);
    QDir().rmpath(near);
    QVERIFY(!loaded);
    QVERIFY2(why.contains(QStringLiteral("が見つかりません")), qPrintable(why));
}

// Computes the cut points from the plug-in's own ELF program headers, so the rows fit whatever
// layout the linker chose. The structures are copied out with memcpy because the byte array
// promises no alignment for them.
void TestPlugins::aPluginCutShortIsRefused_data()
{
    // Where the real plug-in's code and its last loaded part (data and the
    // loader's tables) lie in its file.
    QFile file(QStringLiteral(TAVRIN_REAL_PLUGIN));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Elf64_Ehdr header;
    QVERIFY(size_t(bytes.size()) > sizeof header);
    std::memcpy(&header, bytes.constData(), sizeof header);
    // The loop below steps by sizeof(Elf64_Phdr), so the table's entries must have just that size;
    // a 32-bit file stops here.
    QCOMPARE(header.e_phentsize, sizeof(Elf64_Phdr));
    Elf64_Phdr code{}, last{};
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.constData() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD)
            continue;
        if (segment.p_flags & PF_X)
            code = segment;
        // ELF lists loadable segments by rising address, so the one left after the loop is the
        // highest.
        last = segment;
    }
    QVERIFY(code.p_filesz > 0 && last.p_filesz > 0);

    QTest::addColumn<qint64>("keep"); // bytes of the real plug-in kept
    QTest::newRow("only the ELF header") << qint64(sizeof header);
    QTest::newRow("within the program headers") << qint64(header.e_phoff + sizeof(Elf64_Phdr) / 2);
    // With a segment at offset 4096 holding 1024 bytes in the file, 4608 bytes are kept: all that
    // comes before the code and half of the code.
    QTest::newRow("cut in the code") << qint64(code.p_offset + code.p_filesz / 2);
    QTest::newRow("cut in the data") << qint64(last.p_offset + last.p_filesz / 2);
    QTest::newRow("the last loaded byte missing") << qint64(last.p_offset + last.p_filesz - 1);
    // The section table is not needed to map or run a library, so the system's own loading would
    // not notice this cut; the refusal needs a check of the file's full length.
    QTest::newRow("the section table's last bytes missing") << qint64(bytes.size() - 16);
}

// The copy of a real plug-in that a full disk or a broken transfer leaves.
void TestPlugins::aPluginCutShortIsRefused()
{
    QFETCH(qint64, keep);
    // The rows can share one name because a refused file is never loaded.
    QVERIFY(copyPlugin(QStringLiteral(TAVRIN_REAL_PLUGIN), "tavrin-cut", keep));
    QString why;
    QVERIFY(!plugins::entry("tavrin-cut", "tavrin_help_run", &why));
    QVERIFY2(why.contains(QStringLiteral("を読み込めません")), qPrintable(why));

    // The whole file loads.
    QVERIFY(copyPlugin(QStringLiteral(TAVRIN_REAL_PLUGIN), "tavrin-whole"));
    QVERIFY2(plugins::entry("tavrin-whole", "tavrin_help_run", &why), qPrintable(why));
}

void TestPlugins::aPluginOthersCanChangeIsRefused_data()
{
    QTest::addColumn<QByteArray>("name"); // a plug-in of its own for each row: one once loaded stays
    QTest::addColumn<bool>("onTheFolder");
    QTest::addColumn<int>("mode");
    // An owner of -1 leaves the owner as it is; the rows with a uid need root and are skipped
    // otherwise.
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("told");
    QTest::newRow("a plug-in anyone can write") << QByteArray("tavrin-loose1") << false << 0666 << -1 << "ほかの利用者も書き換えられます";
    QTest::newRow("a plug-in the group can write") << QByteArray("tavrin-loose2") << false << 0664 << -1 << "ほかの利用者も書き換えられます";
    QTest::newRow("a plug-in of another user") << QByteArray("tavrin-loose3") << false << 0644 << 65534 << "ほかの利用者（uid 65534）のもの";
    // The plug-in itself is 0644 in the folder rows. Whoever can write the folder can put another
    // file in its place, so the folder's mode counts as much as the file's.
    QTest::newRow("a folder anyone can write") << QByteArray("tavrin-loose4") << true << 0777 << -1 << "を置くフォルダは";
    QTest::newRow("a folder the group can write") << QByteArray("tavrin-loose5") << true << 0775 << -1 << "を置くフォルダは";
    QTest::newRow("a folder of another user") << QByteArray("tavrin-loose6") << true << 0755 << 65534 << "ほかの利用者（uid 65534）のもの";
}

void TestPlugins::aPluginOthersCanChangeIsRefused()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, onTheFolder);
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(QString, told);
    QVERIFY(copyPlugin(testPlugin(), name.constData()));
    const QByteArray target =
        QFile::encodeName(onTheFolder ? pluginFolder() : pluginFolder() + "/lib" + QString::fromLatin1(name) + ".so");
    // Mode and owner are kept here, so the target can be put back whatever the row did to it.
    struct stat before;
    QCOMPARE(::stat(target.constData(), &before), 0);
    QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
    if (owner >= 0 && ::chown(target.constData(), uid_t(owner), gid_t(-1)) != 0) {
        ::chmod(target.constData(), before.st_mode & 07777);
        QSKIP("only root can give a file to another user");
    }
    QString why;
    const bool loaded = plugins::entry(name.constData(), "tavrin_test_answer", &why);
    QVERIFY(::chown(target.constData(), before.st_uid, gid_t(-1)) == 0 || owner < 0);
    QCOMPARE(::chmod(target.constData(), before.st_mode & 07777), 0);
    QVERIFY(!loaded);
    QVERIFY2(why.contains(told), qPrintable(why));

    // Put right, it loads.
    QVERIFY2(plugins::entry(name.constData(), "tavrin_test_answer", &why), qPrintable(why));
}

// What the English test does to the plug-in or its folder before asking for it. The data table
// carries it as an int.
enum class Unfit { Nothing, Broken, CutShort, Loose, LooseFolder };

void TestPlugins::whatCannotBeHadIsToldInEnglish_data()
{
    QTest::addColumn<QByteArray>("name"); // a plug-in of its own for each row: one once loaded stays
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<int>("unfit");
    QTest::addColumn<QString>("told");
    QTest::newRow("no such plug-in") << QByteArray("tavrin-nowhere-en") << QByteArray("x") << int(Unfit::Nothing)
                                     << "The program part \"libtavrin-nowhere-en.so\" is missing.";
    QTest::newRow("no such entry, with its name")
        << QByteArray("tavrin-testplugin") << QByteArray("tavrin_test_nothing") << int(Unfit::Nothing)
        << "The program part \"libtavrin-testplugin.so\" does not match this version of the program "
           "(\"tavrin_test_nothing\" is missing).";
    QTest::newRow("not a shared object") << QByteArray("tavrin-broken-en") << QByteArray("x") << int(Unfit::Broken)
                                         << "The program part \"libtavrin-broken-en.so\" cannot be loaded (the file is "
                                            "damaged, or a library it needs is missing).";
    // The expected text stops before the byte count, which depends on how the plug-in was built.
    QTest::newRow("cut short") << QByteArray("tavrin-cut-en") << QByteArray("tavrin_help_run") << int(Unfit::CutShort)
                               << "The program part \"libtavrin-cut-en.so\" cannot be loaded: it is cut short (it needs ";
    QTest::newRow("a plug-in anyone can write")
        << QByteArray("tavrin-loose-en") << QByteArray("tavrin_test_answer") << int(Unfit::Loose)
        << "The program part \"libtavrin-loose-en.so\" cannot be loaded: other users can change it too.";
    QTest::newRow("a folder anyone can write")
        << QByteArray("tavrin-loosefolder-en") << QByteArray("tavrin_test_answer") << int(Unfit::LooseFolder)
        << "For safety, nothing is loaded from the folder of the program part \"libtavrin-loosefolder-en.so\": "
           "other users can change it too.";
}

void TestPlugins::whatCannotBeHadIsToldInEnglish()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, symbol);
    QFETCH(int, unfit);
    QFETCH(QString, told);
    const QString file = pluginFolder() + QStringLiteral("/lib") + QString::fromLatin1(name) + QStringLiteral(".so");
    switch (Unfit(unfit)) {
    case Unfit::Nothing:
        break;
    case Unfit::Broken: {
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed, and so flushed, when broken goes out of scope at the end of this
        // case.
        broken.write("not an ELF file\n");
        break;
    }
    case Unfit::CutShort:
        // 64 bytes is the size of the ELF header, so the file still begins as a proper ELF file
        // and fails for its length.
        QVERIFY(copyPlugin(QStringLiteral(TAVRIN_REAL_PLUGIN), name.constData(), 64));
        break;
    case Unfit::Loose:
        QVERIFY(copyPlugin(testPlugin(), name.constData()));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        break;
    case Unfit::LooseFolder:
        QVERIFY(copyPlugin(testPlugin(), name.constData()));
        QCOMPARE(::chmod(QFile::encodeName(pluginFolder()).constData(), 0777), 0);
        break;
    }
    setInterfaceLanguage(Language::English);
    QString why;
    const bool loaded = plugins::entry(name.constData(), symbol.constData(), &why);
    // The language holds for the whole process and the other tests expect Japanese, so it goes
    // back before any check can return. The folder's mode follows for the same reason, in rows
    // that never changed it too.
    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(::chmod(QFile::encodeName(pluginFolder()).constData(), 0755), 0);
    QVERIFY(!loaded);
    QVERIFY2(japaneseIn(why).isEmpty(), qPrintable(why));
    QVERIFY2(why.contains(told), qPrintable(why));
    QVERIFY2(why.endsWith(QStringLiteral(" Installing Tavrin again puts this right.")), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_plugins.moc"
