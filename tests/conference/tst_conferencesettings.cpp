/*
 * Runs the settings functions against table rows: Qt Test calls a method once for every row that
 * its _data partner adds, and once in all when it has no partner. Rows hold plain values, and the
 * test methods turn these into real files in a fresh temporary folder, with "@" in a row standing
 * for that folder. An empty expected reason means that the call under test must report nothing,
 * while a filled one is a fragment to be found in the message. Most fragments are Japanese, so the
 * tests rely on Japanese as the interface language; the last test switches to English and back
 * within each row.
 */
#include "conferencesettings.h"
#include "japanesecheck.h"
#include "language.h"
#include "notregular.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The [conference] group read from a real file, the checks before a room or
// the overview connects, the password file's rules and the topic names.
class TestConferenceSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsKeysDefaultsAndPaths_data();
    void readsKeysDefaultsAndPaths();
    void fileWithoutGroupOrMissing();
    void usableForRole_data();
    void usableForRole();
    void topicLevels_data();
    void topicLevels();
    void passwordFile_data();
    void passwordFile();
    void passwordFileOfAnotherOwner();
    void notRegularNeverBlocks_data();
    void notRegularNeverBlocks();
    void topics_data();
    void topics();
    void refusalsInEnglish_data();
    void refusalsInEnglish();
};

namespace {

// Writes a test's input and reports failure for a file that cannot be opened, written whole or
// given its permissions, so that a caller's QVERIFY stops there and not at a misleading later
// check. Empty permissions mean "leave what the system gave", so a file without any permission
// cannot be asked for here.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // QFile buffers, so a full count from write() does not yet mean that the bytes are in the
    // file. Closing flushes them before the code under test opens the same path.
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// The fields as names and values, so that a row lists only what it shows.
QVariantMap fields(const ConferenceSettings &s)
{
    // The names are the keys of the settings file, not the members: "id" is conference and "plain"
    // is plainAllowed. The port becomes an int, the type of the numbers written in the rows.
    return {{"host", s.host},     {"port", int(s.port)},         {"tls", s.tls},
            {"cafile", s.caFile}, {"user", s.user},              {"passwordfile", s.passwordFile},
            {"id", s.conference}, {"room", s.room},              {"plain", s.plainAllowed},
            {"enabled", s.enabled}};
}

// Only the frame of a certificate with four characters inside. The usable rows expect no complaint
// about it, so whyNotUsable may look for a PEM block but must not demand a certificate that can be
// decoded.
const QByteArray Pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

// A room that can connect: TLS with a CA file and a password.
ConferenceSettings usableRoom(const QString &folder)
{
    // tls is not set and so keeps its default, which is on. The two files are only named here: a
    // test that needs them to exist must write them into the same folder first.
    ConferenceSettings s;
    s.host = QStringLiteral("broker.example.org");
    s.caFile = folder + QStringLiteral("/ca.crt");
    s.user = QStringLiteral("room-b");
    s.passwordFile = folder + QStringLiteral("/room-b.pw");
    s.conference = QStringLiteral("jsai2027");
    s.room = QStringLiteral("B会場");
    return s;
}

} // namespace

void TestConferenceSettings::readsKeysDefaultsAndPaths_data()
{
    QTest::addColumn<QByteArray>("ini");
    // A row lists just the fields it is about; the others are not compared.
    QTest::addColumn<QVariantMap>("expected"); // "@" stands for the file's folder
    QTest::addColumn<QString>("badKeys");      // named in the problem, or empty

    // The folder "keys" is never created, so "keys/../room-b.pw" can only become "@/room-b.pw" by
    // cleaning the path as text, not by asking the file system.
    QTest::newRow("every key; relative files beside the settings file")
        << QByteArray("[conference]\nhost=broker.example.org\nport=18883\ntls=true\ncafile=ca.crt\n"
                      "user=room-b\npasswordfile=keys/../room-b.pw\nid=jsai2027\nroom=B会場\n"
                      "plain=false\nenabled=true\n")
        << QVariantMap{{"host", "broker.example.org"}, {"port", 18883},
                       {"tls", true},                  {"cafile", "@/ca.crt"},
                       {"user", "room-b"},             {"passwordfile", "@/room-b.pw"},
                       {"id", "jsai2027"},             {"room", "B会場"},
                       {"plain", false},               {"enabled", true}}
        << QString();
    QTest::newRow("absolute files kept as they are")
        << QByteArray("[conference]\ncafile=/etc/ssl/ca.crt\npasswordfile=/home/chair/b.pw\n")
        << QVariantMap{{"cafile", "/etc/ssl/ca.crt"}, {"passwordfile", "/home/chair/b.pw"}} << QString();
    QTest::newRow("defaults: TLS on port 8883, not plain, not enabled, no files")
        << QByteArray("[conference]\nhost=h\n")
        << QVariantMap{{"port", 8883}, {"tls", true}, {"plain", false}, {"enabled", false},
                       {"cafile", ""}, {"passwordfile", ""}}
        << QString();
    // The default port depends on tls: 1883 without it, 8883 with it. A change of one default has
    // to keep this pair together.
    QTest::newRow("TLS off: default port 1883")
        << QByteArray("[conference]\ntls=false\nplain=true\n")
        << QVariantMap{{"port", 1883}, {"tls", false}, {"plain", true}} << QString();
    QTest::newRow("booleans as 1 and 0, in capitals")
        << QByteArray("[conference]\ntls=0\nplain=1\nenabled=TRUE\n")
        << QVariantMap{{"tls", false}, {"plain", true}, {"enabled", true}} << QString();
    QTest::newRow("spaces around values")
        << QByteArray("[conference]\nhost =  broker.example.org  \nport= 1884 \n")
        << QVariantMap{{"host", "broker.example.org"}, {"port", 1884}} << QString();
    // 0 and 65536 lie just outside the range 1 to 65535, and 99999999999 does not fit in 32 bits,
    // so a conversion that wraps round would show. An empty value counts as a bad one too and is
    // reported, although the default port is then used.
    for (const char *port : {"0", "65536", "-1", "8883x", "", "99999999999"})
        QTest::addRow("port \"%s\" refused, default kept", port)
            << QByteArray("[conference]\nport=") + port + "\n" << QVariantMap{{"port", 8883}} << QStringLiteral("port");
    QTest::newRow("port 1 and 65535 are ports")
        << QByteArray("[conference]\nport=65535\n") << QVariantMap{{"port", 65535}} << QString();
    // A value that cannot be read must not weaken the connection: tls falls back to true, and the
    // port follows it to 8883. The same goes for plain below, which stays false.
    QTest::newRow("tls=yes refused: TLS stays on")
        << QByteArray("[conference]\ntls=yes\n") << QVariantMap{{"tls", true}, {"port", 8883}} << QStringLiteral("tls");
    QTest::newRow("plain=maybe refused: stays off")
        << QByteArray("[conference]\nplain=maybe\n") << QVariantMap{{"plain", false}} << QStringLiteral("plain");
    // The room must end up empty, not cut to "A" or joined to "AB": a room that publishes under a
    // name nobody chose would be harder to notice than a refusal.
    QTest::newRow("a comma makes no list of a room")
        << QByteArray("[conference]\nroom=A,B\n") << QVariantMap{{"room", ""}} << QStringLiteral("room");
    // With no expected fields, this row checks the message alone: reading has to go on after the
    // first bad key, or "tls" and "enabled" would be missing from it.
    QTest::newRow("every bad key named at once")
        << QByteArray("[conference]\nport=x\ntls=x\nenabled=x\n") << QVariantMap{}
        << QStringLiteral("port tls enabled");
    // In UTF-8 the byte 0x89 can only continue a character, never follow the letter B, so the
    // value cannot be decoded and is refused instead of being filled with replacement characters.
    QTest::newRow("a room in Shift-JIS, not UTF-8")
        << QByteArray("[conference]\nroom=B\x89\xEF\x8F\xEA\n") << QVariantMap{{"room", ""}}
        << QStringLiteral("room");
    QTest::newRow("a long host refused")
        << QByteArray("[conference]\nhost=") + QByteArray(300, 'h') + "\n" << QVariantMap{{"host", ""}}
        << QStringLiteral("host");
}

void TestConferenceSettings::readsKeysDefaultsAndPaths()
{
    QFETCH(QByteArray, ini);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, badKeys);
    QTemporaryDir dir;
    // A Japanese file name, so that opening the file and naming it in the problem are both tried
    // with a path beyond ASCII.
    const QString path = dir.filePath(QStringLiteral("B会場.ini"));
    QVERIFY(writeFile(path, ini));

    const ConferenceSettingsLoad load = readConferenceSettings(path);
    QVERIFY(load.present);
    const QVariantMap got = fields(load.settings);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVariant want = it.value();
        // Only texts can hold the "@"; numbers and booleans keep their type for the comparison.
        if (want.userType() == QMetaType::QString)
            want = want.toString().replace(QLatin1Char('@'), dir.path());
        QCOMPARE(got.value(it.key()), want);
    }
    if (badKeys.isEmpty()) {
        QCOMPARE(load.problem, QString());
    } else {
        QVERIFY2(load.problem.contains(path), qPrintable(load.problem));
        // The key is searched together with the Japanese words that follow it in the message, so a
        // key that merely occurs in the path or in another sentence does not count. "port tls
        // enabled" gives three such searches.
        for (const QString &key : badKeys.split(QLatin1Char(' ')))
            QVERIFY2(load.problem.contains(key + QStringLiteral(" の値が")), qPrintable(load.problem));
    }
}

// Having no conference settings is an ordinary case, not an error: both a missing file and a file
// without the group give present == false and an empty problem.
void TestConferenceSettings::fileWithoutGroupOrMissing()
{
    QTemporaryDir dir;
    const ConferenceSettingsLoad missing = readConferenceSettings(dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(!missing.present);
    QCOMPARE(missing.problem, QString());

    const QString other = dir.filePath(QStringLiteral("Tavrin-options.ini"));
    // "[conference_old]" starts with the name of the real group, so a search by prefix would take
    // it, and its host "x" would then break the comparison with default settings below.
    QVERIFY(writeFile(other, "[speaker]\nopen=true\n[conference_old]\nhost=x\n"));
    const ConferenceSettingsLoad none = readConferenceSettings(other);
    QVERIFY(!none.present);
    QCOMPARE(none.problem, QString());
    QCOMPARE(none.settings, ConferenceSettings());
}

void TestConferenceSettings::usableForRole_data()
{
    // Keys are those of the settings file. A change is laid over usableRoom, so each refusal can
    // be traced to the fields in its row.
    QTest::addColumn<QVariantMap>("change"); // fields set over a usable room
    QTest::addColumn<bool>("overview");
    QTest::addColumn<QString>("named");      // in the reason; empty: usable

    QTest::newRow("a usable room") << QVariantMap{} << false << QString();
    QTest::newRow("the overview needs no room") << QVariantMap{{"room", ""}} << true << QString();
    QTest::newRow("a room needs its room") << QVariantMap{{"room", ""}} << false << QStringLiteral("room");
    QTest::newRow("a room with a / in its name")
        << QVariantMap{{"room", "B/C"}} << false << QStringLiteral("room");
    // "#" is no topic level, but the overview listens to all rooms and uses no room name, so the
    // value must not stop it.
    QTest::newRow("the overview ignores a bad room") << QVariantMap{{"room", "#"}} << true << QString();
    QTest::newRow("no host") << QVariantMap{{"host", ""}} << false << QStringLiteral("host");
    QTest::newRow("a host with a space") << QVariantMap{{"host", "a b"}} << false << QStringLiteral("host");
    QTest::newRow("no conference id") << QVariantMap{{"id", ""}} << true << QStringLiteral("id");
    QTest::newRow("a conference id of '+'") << QVariantMap{{"id", "+"}} << true << QStringLiteral("id");
    // Connecting without TLS takes two settings, tls=false and plain=true. The reason has to name
    // the missing one literally, so that the reader can copy it into the file.
    QTest::newRow("TLS off without plain") << QVariantMap{{"tls", false}} << false << QStringLiteral("plain=true");
    QTest::newRow("TLS off with plain") << QVariantMap{{"tls", false}, {"plain", true}} << false << QString();
    QTest::newRow("no password without plain")
        << QVariantMap{{"passwordfile", ""}} << false << QStringLiteral("passwordfile");
    QTest::newRow("no password, no user, with plain")
        << QVariantMap{{"passwordfile", ""}, {"user", ""}, {"plain", true}} << true << QString();
    QTest::newRow("a password without a user")
        << QVariantMap{{"user", ""}} << false << QStringLiteral("user");
    QTest::newRow("TLS with the system's certificates") << QVariantMap{{"cafile", ""}} << false << QString();
    QTest::newRow("a CA file that is not there")
        << QVariantMap{{"cafile", "@/none.crt"}} << false << QStringLiteral("none.crt");
    // The password file serves as a file that exists and can be read but holds only "secret",
    // which separates this case from the missing file in the row before.
    QTest::newRow("a CA file with no certificate")
        << QVariantMap{{"cafile", "@/room-b.pw"}} << false << QStringLiteral("PEM");
    QTest::newRow("a missing CA file does not matter without TLS")
        << QVariantMap{{"cafile", "@/none.crt"}, {"tls", false}, {"plain", true}} << false << QString();
}

void TestConferenceSettings::usableForRole()
{
    QFETCH(QVariantMap, change);
    QFETCH(bool, overview);
    QFETCH(QString, named);
    QTemporaryDir dir;
    // The usable room points at both files. Without ca.crt the rows that expect no reason would be
    // refused for the missing CA file instead.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ca.crt")), Pem));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("room-b.pw")), "secret\n", QFile::ReadOwner | QFile::WriteOwner));
    ConferenceSettings s = usableRoom(dir.path());
    for (auto it = change.cbegin(); it != change.cend(); ++it) {
        const QString text = it.value().toString().replace(QLatin1Char('@'), dir.path());
        // "@" has been replaced by the folder in text, while the two booleans are taken from the
        // row's own value. A mistyped key ends in QFAIL; otherwise the row would quietly test an
        // unchanged room.
        if (it.key() == "room") s.room = text;
        else if (it.key() == "host") s.host = text;
        else if (it.key() == "id") s.conference = text;
        else if (it.key() == "user") s.user = text;
        else if (it.key() == "passwordfile") s.passwordFile = text;
        else if (it.key() == "cafile") s.caFile = text;
        else if (it.key() == "tls") s.tls = it.value().toBool();
        else if (it.key() == "plain") s.plainAllowed = it.value().toBool();
        else QFAIL("unknown field in the row");
    }
    const QString why = whyNotUsable(s, overview ? ConferenceRole::Overview : ConferenceRole::Room);
    // A usable room needs an entirely empty reason, whereas a refusal only has to contain the
    // fragment, which leaves the rest of its wording free.
    if (named.isEmpty())
        QCOMPARE(why, QString());
    else
        QVERIFY2(why.contains(named), qPrintable(why));
}

void TestConferenceSettings::topicLevels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("level");

    QTest::newRow("plain ASCII") << QStringLiteral("jsai2027") << true;
    QTest::newRow("a Japanese room") << QStringLiteral("B会場") << true;
    QTest::newRow("a space inside") << QStringLiteral("Room B") << true;
    // U+1F3A4 takes two UTF-16 units in a QString. Such a complete pair is accepted, while the
    // lone half 0xD800 further down is refused.
    QTest::newRow("a character beyond the BMP") << QStringLiteral("会場\U0001F3A4") << true;
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << true;
    // U+4F1A takes three bytes in UTF-8, so this name has 192 bytes and still passes: the limit of
    // 64 counts characters, not bytes.
    QTest::newRow("64 Japanese characters") << QString(64, QChar(0x4F1A)) << true;
    QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a slash") << QStringLiteral("A/B") << false;
    QTest::newRow("a single-level wildcard") << QStringLiteral("+") << false;
    QTest::newRow("a multi-level wildcard") << QStringLiteral("A#") << false;
    // The parts are joined round a real U+0000, a character that MQTT does not allow in a topic.
    // The outer QString gives the row the exact type of its column even where + yields a string
    // builder.
    QTest::newRow("NUL") << QString(QStringLiteral("A") + QChar(0) + QStringLiteral("B")) << false;
    QTest::newRow("a line feed") << QStringLiteral("A\nB") << false;
    QTest::newRow("DEL") << QStringLiteral("A\x7f") << false;
    // The dollar is refused only in first place, where MQTT brokers treat topics specially; the
    // next row has it at the end and passes.
    QTest::newRow("$SYS") << QStringLiteral("$SYS") << false;
    QTest::newRow("a dollar later is fine") << QStringLiteral("A$") << true;
    QTest::newRow("a leading space") << QStringLiteral(" B会場") << false;
    QTest::newRow("a trailing full-width space") << QStringLiteral("B会場\u3000") << false;
    QTest::newRow("a right-to-left override") << QStringLiteral("B\u202E場会") << false;
    QTest::newRow("a lone surrogate half") << QString(QStringLiteral("B") + QChar(0xD800)) << false;
    QTest::newRow("a noncharacter") << QStringLiteral("B\uFFFF") << false;
    // U+FFFD is what decoders put in place of bytes they could not read, so a name that holds it
    // has already lost its original text.
    QTest::newRow("a replacement character") << QStringLiteral("B\uFFFD") << false;
}

void TestConferenceSettings::topicLevels()
{
    QFETCH(QString, name);
    QFETCH(bool, level);
    QCOMPARE(isTopicLevel(name), level);
}

void TestConferenceSettings::passwordFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The mode is passed on to chmod as it stands, hence the octal numbers.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("password"); // empty: refused
    QTest::addColumn<QString>("named");       // in the refusal

    QTest::newRow("0600, one line") << QByteArray("s3cret pass\n") << 0600 << QByteArray("s3cret pass") << QString();
    QTest::newRow("0400") << QByteArray("s3cret") << 0400 << QByteArray("s3cret") << QString();
    // The carriage return belongs to the line end, not to the password; keeping it would make the
    // broker refuse a password that looks right in an editor.
    QTest::newRow("CRLF") << QByteArray("s3cret\r\nother\r\n") << 0600 << QByteArray("s3cret") << QString();
    QTest::newRow("only the first line") << QByteArray("s3cret\nsecond\n") << 0600 << QByteArray("s3cret") << QString();
    QTest::newRow("an editor's byte-order mark") << QByteArray("\xEF\xBB\xBFs3cret\n") << 0600
                                                 << QByteArray("s3cret") << QString();
    QTest::newRow("0640: the group reads it") << QByteArray("s3cret\n") << 0640 << QByteArray()
                                             << QStringLiteral("本人以外も読めます。chmod 600");
    QTest::newRow("0644: everybody reads it") << QByteArray("s3cret\n") << 0644 << QByteArray()
                                             << QStringLiteral("本人以外も読めます。chmod 600");
    // Others may write but not read here, so this row reaches the message about writing, which a
    // check of the read bits alone would miss.
    QTest::newRow("0602: others may write it") << QByteArray("s3cret\n") << 0602 << QByteArray()
                                              << QStringLiteral("本人以外も書き換えられます。chmod 600");
    QTest::newRow("empty") << QByteArray() << 0600 << QByteArray() << QStringLiteral("空");
    QTest::newRow("an empty first line") << QByteArray("\ns3cret\n") << 0600 << QByteArray() << QStringLiteral("空");
    QTest::newRow("a lone CR") << QByteArray("\r\n") << 0600 << QByteArray() << QStringLiteral("空");
    // The length 8 is given because the constructor would otherwise stop at the NUL and leave only
    // "s3c", which is a valid password.
    QTest::newRow("a NUL in the password") << QByteArray("s3c\0ret\n", 8) << 0600 << QByteArray()
                                           << QStringLiteral("NUL");
    // The first line takes 7 bytes, so the file has 7 + 4096 = 4103 bytes. The size of the whole
    // file counts, although only its first line is used.
    QTest::newRow("beyond 4 KiB") << QByteArray("s3cret\n") + QByteArray(4096, 'x') << 0600 << QByteArray()
                                  << QStringLiteral("KiB");
    // 7 + 4089 = 4096 bytes, the largest size that is still accepted.
    QTest::newRow("4 KiB exactly") << QByteArray("s3cret\n") + QByteArray(4096 - 7, 'x') << 0600
                                   << QByteArray("s3cret") << QString();
}

void TestConferenceSettings::passwordFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QByteArray, password);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("B会場.pw"));
    QVERIFY(writeFile(path, bytes));
    // Set after writing, since a file of mode 0400 could no longer be opened for writing by an
    // ordinary user. chmod also gives the exact mode whatever the umask is.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    const PasswordRead read = readPasswordFile(path);
    // For a refused file the row's password is empty, so this also checks that no part of a
    // refused password is handed on.
    QCOMPARE(read.password, password);
    if (password.isEmpty()) {
        QVERIFY2(read.problem.contains(path) && read.problem.contains(named), qPrintable(read.problem));
        // "s3c" is the part that the passwords in the rows share, and it stands before the NUL in
        // the row that has one, so even a message cut off there would be caught.
        QVERIFY2(!read.problem.contains(QStringLiteral("s3c")), "the password is never in a message");
    } else {
        QCOMPARE(read.problem, QString());
    }
}

void TestConferenceSettings::passwordFileOfAnotherOwner()
{
    // Only root can give a file away; for other users the test is reported as skipped, not as
    // passed.
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("room.pw"));
    QVERIFY(writeFile(path, "s3cret\n", QFile::ReadOwner | QFile::WriteOwner));
    // The mode stays readable and writable by the owner alone, so the foreign owner is the only
    // ground left for a refusal.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    const PasswordRead read = readPasswordFile(path);
    QCOMPARE(read.password, QByteArray());
    QVERIFY2(read.problem.contains(QStringLiteral("持ち主")), qPrintable(read.problem));
}

void TestConferenceSettings::notRegularNeverBlocks_data()
{
    QTest::addColumn<int>("file"); // 0 settings, 1 password, 2 CA
    QTest::addColumn<int>("kind");
    // The index into this list is the number that the test method branches on, so the order here
    // and the branches there must agree.
    const char *files[] = {"settings file", "password file", "CA file"};
    for (int file = 0; file < 3; ++file)
        for (const NotRegular kind : AllNotRegular)
            QTest::addRow("%s: %s", files[file], describe(kind)) << file << int(kind);
}

void TestConferenceSettings::notRegularNeverBlocks()
{
    QFETCH(int, file);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry"));
    QVERIFY(makeNotRegular(path, NotRegular(kind)));
    // A link whose target is missing counts as a missing file for the settings, which is no
    // problem. For the password and CA files it is one, because the settings name them explicitly.
    const bool dangling = NotRegular(kind) == NotRegular::DanglingLink;

    // Declared before the first read and alive until the method returns, so whichever branch a row
    // takes runs while it exists.
    BlockWatch watch("reading what is not a regular file", 5000);
    QString problem;
    if (file == 0) {
        const ConferenceSettingsLoad load = readConferenceSettings(path);
        QVERIFY(!load.present);
        problem = load.problem;
        QVERIFY2(dangling ? problem.isEmpty() : problem.contains(path), qPrintable(problem));
    } else if (file == 1) {
        const PasswordRead read = readPasswordFile(path);
        QVERIFY(read.password.isEmpty());
        QVERIFY2(read.problem.contains(path), qPrintable(read.problem));
    } else {
        ConferenceSettings s = usableRoom(dir.path());
        // Only the CA entry is made in this folder; the room's password file does not exist. The
        // reason must name the CA path all the same.
        s.caFile = path;
        const QString why = whyNotUsable(s, ConferenceRole::Room);
        QVERIFY2(why.contains(path), qPrintable(why));
    }
    // Reading must leave the entry as it was made, so its kind is checked once more at the end.
    QVERIFY(stillNotRegular(path, NotRegular(kind)));
}

void TestConferenceSettings::topics_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("room"); // of the state topic of "jsai2027"; empty: none

    QTest::newRow("a room's state") << QStringLiteral("tavrin/jsai2027/B会場/state") << QStringLiteral("B会場");
    QTest::newRow("another conference") << QStringLiteral("tavrin/jsai2026/B会場/state") << QString();
    // "tavrin/jsai2027" is also the beginning of "tavrin/jsai20271", so the comparison has to
    // include the slash after the id.
    QTest::newRow("a conference whose id begins alike") << QStringLiteral("tavrin/jsai20271/B/state") << QString();
    QTest::newRow("a notice") << QStringLiteral("tavrin/jsai2027/B会場/notice") << QString();
    QTest::newRow("two levels for a room") << QStringLiteral("tavrin/jsai2027/B/C/state") << QString();
    // MQTT itself permits an empty level, but a room cannot have an empty name, as in the rows of
    // topicLevels. The 65 characters below go one beyond the same limit of 64.
    QTest::newRow("an empty room level") << QStringLiteral("tavrin/jsai2027//state") << QString();
    QTest::newRow("no room level") << QStringLiteral("tavrin/jsai2027/state") << QString();
    QTest::newRow("a room level of 65 characters")
        << QStringLiteral("tavrin/jsai2027/%1/state").arg(QString(65, QLatin1Char('r'))) << QString();
    // The topic has the right beginning and the right end, yet "B/state" is left between them,
    // which is two levels and so no room.
    QTest::newRow("a state below the state") << QStringLiteral("tavrin/jsai2027/B/state/state") << QString();
}

void TestConferenceSettings::topics()
{
    QFETCH(QString, topic);
    QFETCH(QString, room);
    // These three do not depend on the row. The first row's topic is exactly what stateTopic
    // builds here, so building and reading a topic are shown to be inverse.
    QCOMPARE(stateTopic(QStringLiteral("jsai2027"), QStringLiteral("B会場")), QStringLiteral("tavrin/jsai2027/B会場/state"));
    QCOMPARE(noticeTopic(QStringLiteral("jsai2027"), QStringLiteral("B会場")), QStringLiteral("tavrin/jsai2027/B会場/notice"));
    // "+" stands for exactly one level, so the filter takes in every room of the conference but
    // not its notices.
    QCOMPARE(allStatesFilter(QStringLiteral("jsai2027")), QStringLiteral("tavrin/jsai2027/+/state"));
    QCOMPARE(roomOfStateTopic(QStringLiteral("jsai2027"), topic), room);
}

// What a chair who reads no Japanese is told of a file that cannot be used:
// the file and the key named, in English sentences, nothing Japanese left
// but the room's own name.
void TestConferenceSettings::refusalsInEnglish_data()
{
    QTest::addColumn<QByteArray>("ini");        // the file's [conference]
    QTest::addColumn<QStringList>("expected");  // in the refusal, in order

    QTest::newRow("a port that is no number")
        << QByteArray("host=h\nport=eighty\n")
        << QStringList{"In [conference] of the conference settings file \"@/c.ini\": ",
                       "the value of port is not a whole number from 1 to 65535."};
    QTest::newRow("two bad values, one list")
        << QByteArray("tls=maybe\nuser=a,b\n")
        << QStringList{"the value of tls is not true or false; the value of user contains a comma"};
    // The file itself reads without a problem, so these sentences come from whyNotUsable. They are
    // two fragments because other sentences may stand between them.
    QTest::newRow("several problems, several sentences")
        << QByteArray("room=B会場\n")
        << QStringList{"No broker to connect to (host) is set. No conference ID (id) is set. ",
                       "No password file (passwordfile) is set."};
    // The empty cafile means the system's certificates, which keeps a CA complaint out of the way.
    // The kanji in the room name may appear in the refusal, since the room's own words are taken
    // out before the search for Japanese.
    QTest::newRow("a room name that is no topic level")
        << QByteArray("host=h\nid=c\nroom=B/C会場\nuser=u\npasswordfile=p.pw\ncafile=\n")
        << QStringList{"The room name (room) cannot be used. Use a name of 1 to 64 characters"};
    // The settings pass the first two checks here, so the refusal comes from reading the password
    // file, the last of the three.
    QTest::newRow("a password file others can read")
        << QByteArray("host=h\nid=c\nroom=B\nuser=u\npasswordfile=open.pw\n")
        << QStringList{"The password file \"@/open.pw\" can be read by others. chmod 600 it."};
}

void TestConferenceSettings::refusalsInEnglish()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("c.ini"), "[conference]\n" + ini));
    QVERIFY(writeFile(dir.filePath("p.pw"), "secret\n", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeFile(dir.filePath("open.pw"), "secret\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    // The language is shared by the whole process, so it must be set before the first call that
    // may build a message.
    setInterfaceLanguage(Language::English);
    const ConferenceSettingsLoad load = readConferenceSettings(dir.filePath("c.ini"));
    QString why = load.problem;
    // Each step is taken only when the one before found nothing, so why holds the first refusal
    // and a row meets one stage: the file, its use for a room, or the password file.
    if (why.isEmpty())
        why = whyNotUsable(load.settings, ConferenceRole::Room);
    if (why.isEmpty())
        why = readPasswordFile(load.settings.passwordFile).problem;
    // Set back before the checks, because a failing QVERIFY2 leaves the method at once and would
    // otherwise leave English on for the rows and tests that follow.
    setInterfaceLanguage(Language::Japanese);

    qsizetype at = 0;
    // The search for each fragment starts where the last one ended, so the fragments must appear
    // in the order of the row and cannot overlap. The copy is needed because "@" is replaced in
    // it.
    for (QString part : expected) {
        part.replace(QLatin1Char('@'), dir.path());
        const qsizetype found = why.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(why));
        at = found + part.size();
    }
    // The room name is removed first: in "B/C会場" the two kanji are the user's own and would
    // otherwise count as an untranslated rest.
    QVERIFY2(japaneseLeft(why, {load.settings.room}).isEmpty(), qPrintable(why));
}

// Makes a main() with a core application only, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConferenceSettings)
#include "tst_conferencesettings.moc"
