/*
 * Reads the [conference] group of an INI file into a settings record, judges whether that record
 * can be used, reads the password file, and builds and takes apart the MQTT topics. Reading and
 * judging are separate steps: readConferenceSettings() reports values it cannot take and keeps
 * their defaults, while whyNotUsable() checks the combination for a role, so a caller needs both
 * before connecting. isTopicLevel() is the shared rule for ids and room names, applied to settings
 * and to incoming topics; the functions that build topics do not apply it. Problems come back as
 * translated text, empty meaning none.
 */
#include "conferencesettings.h"

#include "inifile.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxHostLength = 255;
constexpr int MaxUserLength = 256;
constexpr int MaxPathLength = 4096;
// Longer than any topic level may be, so that a long id or room name is
// read and then refused as a level, with the reason.
constexpr int MaxNameLength = 256;
// Counted in code points by isTopicLevel(), while MaxNameLength counts UTF-16 units: 64 characters
// that need surrogate pairs take 128 units and still get through the reader.
constexpr int MaxTopicLevel = 64;
constexpr qint64 MaxPasswordFileBytes = 4 * 1024;
// A CA bundle of a whole system is some hundred KiB.
constexpr qint64 MaxCaFileBytes = 4 * 1024 * 1024;
constexpr quint16 TlsPort = 8883;
constexpr quint16 PlainPort = 1883;

const QString TopicRoot = QStringLiteral("tavrin/");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What [conference] key `key` is called in the file.
QString keyName(const QString &key)
{
    // Drops the group in front of the first slash: conference/host gives host, the spelling used
    // in the file.
    return key.section(QLatin1Char('/'), 1);
}

bool hasControl(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Copies keys from the file into fields one at a time. A key that is absent or whose value is
// refused leaves the field as it was, so defaults have to be in place beforehand; refusals collect
// in problems() and do not stop the reading. The QSettings is held by reference and must outlive
// the reader.
class Reader
{
public:
    explicit Reader(const QSettings &file) : m_file(file) {}

    bool has(const QString &key) const { return m_file.contains(key); }

    void take(const QString &key, bool &field)
    {
        if (!has(key))
            return;
        // Case and outer blanks do not count, so TRUE is accepted; yes, on and an empty value are
        // refused.
        const QString s = text(key).trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            field = true;
        else if (s == QLatin1String("false") || s == QLatin1String("0"))
            field = false;
        else
            bad(key, QCoreApplication::translate("ConferenceSettings", "true か false ではありません"));
    }

    void take(const QString &key, quint16 &field)
    {
        if (!has(key))
            return;
        // Parsing into an int lets 65536 or -1 be seen and refused, where a quint16 would wrap
        // them into range.
        bool ok = false;
        const int n = text(key).trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= 65535)
            field = quint16(n);
        else
            bad(key, QCoreApplication::translate("ConferenceSettings", "1 から 65535 までの整数ではありません"));
    }

    // The first test that fails gives the one reason reported for the key. Unlike the other
    // overloads, this one does not trim.
    void take(const QString &key, QString &field, int maxLength)
    {
        if (!has(key))
            return;
        const QVariant v = m_file.value(key);
        // QSettings makes a list of a value with a comma in it.
        if (v.userType() != QMetaType::QString)
            bad(key, QCoreApplication::translate("ConferenceSettings", "コンマを含む値は使えません"));
        else if (v.toString().size() > maxLength)
            bad(key, QCoreApplication::translate("ConferenceSettings", "長すぎます"));
        else if (hasControl(v.toString()))
            bad(key, QCoreApplication::translate("ConferenceSettings", "制御文字を含んでいます"));
        else if (v.toString().contains(QChar::ReplacementCharacter))
            bad(key, QCoreApplication::translate("ConferenceSettings", "UTF-8 の文字として読めません（ファイルを UTF-8 で保存してください）"));
        else
            field = v.toString();
    }

    QStringList problems() const { return m_problems; }

private:
    // A value that arrives as a list becomes an empty string here, which the bool and port
    // overloads then refuse with their own reason.
    QString text(const QString &key) const
    {
        const QVariant v = m_file.value(key);
        return v.userType() == QMetaType::QString ? v.toString() : QString();
    }
    void bad(const QString &key, const QString &why)
    {
        m_problems.append(QCoreApplication::translate("ConferenceSettings", "%1 の値が%2").arg(keyName(key), why));
    }

    const QSettings &m_file;
    QStringList m_problems;
};

// A file named in the settings, taken from the settings file's folder when
// it is relative.
QString besideFile(const QString &settingsPath, const QString &name)
{
    // An empty name has a meaning of its own (system certificates, no password) and must stay
    // empty; made absolute, it would turn into the folder.
    if (name.isEmpty())
        return name;
    // An absolute name comes through unchanged apart from the clean-up; ../ca.crt beside
    // /etc/conf/c.ini becomes /etc/ca.crt.
    const QDir folder = QFileInfo(settingsPath).absoluteDir();
    return QDir::cleanPath(folder.absoluteFilePath(name));
}

// Sentences one after the other, as the language writes them.
QString sentences(const QStringList &list)
{
    QString text;
    // The joiner is translatable, so a language that puts a space between sentences can supply it.
    // An empty list gives an empty text, which is how whyNotUsable() reports success.
    for (const QString &sentence : list)
        text = text.isEmpty() ? sentence : QCoreApplication::translate("ConferenceSettings", "%1%2").arg(text, sentence);
    return text;
}

QString unreadable(const QString &path, const QString &why)
{
    // Both values go in through a single arg() call, so a file name that contains %2 is not itself
    // filled in.
    return QCoreApplication::translate("ConferenceSettings", "会議の設定ファイル「%1」を読めませんでした：%2。").arg(shown(path), why);
}

// Words for the chair what isTopicLevel() enforces; the two have to change together.
QString levelRule()
{
    return QCoreApplication::translate("ConferenceSettings", "1 から %1 文字で、/ + # や制御文字を含まず、$ で始まらず、前後に空白のない名前にしてください")
        .arg(MaxTopicLevel);
}

bool isNameCharacter(char32_t c)
{
    // The slash separates topic levels and the other two are MQTT wildcards, so a name holding one
    // would change which topics it addresses.
    if (c == U'/' || c == U'+' || c == U'#')
        return false;
    // U+FFFD stands for bytes that were no text.
    if (QChar::isNonCharacter(c) || QChar::isSurrogate(c) || c == QChar::ReplacementCharacter)
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // invisible, or turning the text round
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// No half of a surrogate pair stands alone (toUcs4 would make it U+FFFD).
bool wellFormed(const QString &s)
{
    // A valid pair is stepped over as a whole, so a surrogate reached by the second test has no
    // partner. The bounds test keeps a high half at the very end from reading past the string.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

// Owner and mode of the file at path, a link followed.
std::optional<struct stat> statusOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Device and inode identify the file; owner and mode are compared as well, because chown and chmod
// change them while the inode stays. Size, times and contents are not compared.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_uid == b.st_uid && a.st_mode == b.st_mode;
}

// The password stays empty in a refusal. The reason has to begin with the particle that follows
// the file name, so that both read as one sentence.
PasswordRead refusedPassword(const QString &path, const QString &why)
{
    PasswordRead result;
    result.problem = QCoreApplication::translate("ConferenceSettings", "パスワードファイル「%1」%2").arg(shown(path), why);
    return result;
}

// Only the owner may read or write it; else what it lets others do.
QString permissionProblem(const struct stat &st)
{
    // The tests run from owner to reading to writing and the first that fails is reported: 0644
    // stops at the read test, 0620 at the one after it.
    if (st.st_uid != ::geteuid())
        return QCoreApplication::translate("ConferenceSettings", "の持ち主が、タイマーを動かしている利用者ではありません。その利用者のファイルにして、chmod 600 にしてください。");
    if (st.st_mode & (S_IRGRP | S_IROTH))
        return QCoreApplication::translate("ConferenceSettings", "は本人以外も読めます。chmod 600 にしてください。");
    // Execute bits count here too, so 0610 is refused with the same text.
    if (st.st_mode & (S_IWGRP | S_IWOTH | S_IXGRP | S_IXOTH))
        return QCoreApplication::translate("ConferenceSettings", "は本人以外も書き換えられます。chmod 600 にしてください。");
    return QString();
}

// The first line, without its line end, and without the byte-order mark an
// editor may have put before it.
QByteArray firstLine(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    // Cuts at the first carriage return wherever it stands, so files with CRLF or bare CR line
    // ends both work. Blanks are kept, as they may belong to the password.
    const qsizetype cr = line.indexOf('\r');
    return cr < 0 ? line : line.left(cr);
}

} // namespace

// A field added to the struct has to be added here too, or settings that differ in it compare
// equal.
bool ConferenceSettings::operator==(const ConferenceSettings &o) const
{
    return host == o.host && port == o.port && tls == o.tls && caFile == o.caFile && user == o.user
        && passwordFile == o.passwordFile && conference == o.conference && room == o.room
        && plainAllowed == o.plainAllowed && enabled == o.enabled;
}

// The flag and the text belong together: a missing file, or one without the group, gives neither;
// an unreadable file gives a problem without present; bad values give both, along with the values
// that could be taken.
ConferenceSettingsLoad readConferenceSettings(const QString &path)
{
    ConferenceSettingsLoad result;
    IniCopy file(path);
    if (file.readError() == FileBytes::Error::Missing)
        return result;
    if (file.readError() != FileBytes::Error::None) {
        result.problem = unreadable(path, readErrorText(file.readError(), MaxIniFileBytes));
        return result;
    }
    if (!file.parsed()) {
        result.problem = unreadable(path, QCoreApplication::translate("ConferenceSettings", "INI ファイルとして読めません"));
        return result;
    }
    const QSettings &ini = file.settings();
    result.present = ini.childGroups().contains(QStringLiteral("conference"));
    if (!result.present)
        return result;

    ConferenceSettings &s = result.settings;
    Reader reader(ini);
    reader.take(ConferenceKey::Host, s.host, MaxHostLength);
    reader.take(ConferenceKey::Tls, s.tls);
    // The default port follows from tls, so tls has to be read first: tls=false without a port
    // gives 1883, and a valid port key then replaces either default.
    s.port = s.tls ? TlsPort : PlainPort;
    reader.take(ConferenceKey::Port, s.port);
    reader.take(ConferenceKey::CaFile, s.caFile, MaxPathLength);
    reader.take(ConferenceKey::User, s.user, MaxUserLength);
    reader.take(ConferenceKey::PasswordFile, s.passwordFile, MaxPathLength);
    reader.take(ConferenceKey::Conference, s.conference, MaxNameLength);
    reader.take(ConferenceKey::Room, s.room, MaxNameLength);
    reader.take(ConferenceKey::Plain, s.plainAllowed);
    reader.take(ConferenceKey::Enabled, s.enabled);
    s.host = s.host.trimmed();
    s.caFile = besideFile(path, s.caFile);
    s.passwordFile = besideFile(path, s.passwordFile);

    if (!reader.problems().isEmpty())
        result.problem = QCoreApplication::translate("ConferenceSettings", "会議の設定ファイル「%1」の [conference] で、%2。")
                             .arg(shown(path), reader.problems().join(QCoreApplication::translate("ConferenceSettings", "、")));
    return result;
}

// Collects the problems instead of stopping at the first, so the chair sees them together. The
// password file is not opened here; readPasswordFile() reports on its contents.
QString whyNotUsable(const ConferenceSettings &s, ConferenceRole role)
{
    QStringList problems;
    if (s.host.isEmpty())
        problems << QCoreApplication::translate("ConferenceSettings", "接続先のブローカー（host）が設定されていません。");
    else if (s.host.contains(QLatin1Char(' ')) || s.host.contains(QLatin1Char('/')))
        problems << QCoreApplication::translate("ConferenceSettings", "接続先のブローカー（host）の名前に空白や / は使えません。");
    if (s.port == 0)
        problems << QCoreApplication::translate("ConferenceSettings", "ブローカーのポート（port）が 0 です。");
    if (s.conference.isEmpty())
        problems << QCoreApplication::translate("ConferenceSettings", "会議の ID（id）が設定されていません。");
    else if (!isTopicLevel(s.conference))
        problems << QCoreApplication::translate("ConferenceSettings", "会議の ID（id）は使えない名前です。%1。").arg(levelRule());
    // For the overview the room is not looked at, even if it holds an unusable name.
    if (role == ConferenceRole::Room) {
        if (s.room.isEmpty())
            problems << QCoreApplication::translate("ConferenceSettings", "会場の名前（room）が設定されていません。");
        else if (!isTopicLevel(s.room))
            problems << QCoreApplication::translate("ConferenceSettings", "会場の名前（room）は使えない名前です。%1。").arg(levelRule());
    }
    // plainAllowed lifts two separate bans, this one and the next. It forces nothing: TLS and a
    // password may still be used with it.
    if (!s.tls && !s.plainAllowed)
        problems << QCoreApplication::translate("ConferenceSettings", "暗号化なし（tls=false）の接続は、主催者が plain=true を指定したときだけ使えます。");
    if (s.passwordFile.isEmpty() && !s.plainAllowed)
        problems << QCoreApplication::translate("ConferenceSettings", "パスワードファイル（passwordfile）が設定されていません。パスワードなしの接続は、主催者が plain=true を指定したときだけ使えます。");
    // MqttLink sets the password together with the user name and skips both when the user is
    // empty, so the password would go unsent.
    if (!s.passwordFile.isEmpty() && s.user.isEmpty())
        problems << QCoreApplication::translate("ConferenceSettings", "パスワードファイルはありますが、利用者名（user）が設定されていません。");
    // Looks for a PEM header and no more; whether the certificate fits the broker shows at the
    // handshake. With TLS off the file is not read.
    if (s.tls && !s.caFile.isEmpty()) {
        const FileBytes ca = readRegularFile(s.caFile, MaxCaFileBytes);
        if (ca.error != FileBytes::Error::None)
            problems << QCoreApplication::translate("ConferenceSettings", "CA 証明書（cafile）「%1」を読めません：%2。")
                            .arg(shown(s.caFile), readErrorText(ca.error, MaxCaFileBytes));
        else if (!ca.bytes.contains("-----BEGIN CERTIFICATE-----"))
            problems << QCoreApplication::translate("ConferenceSettings", "CA 証明書（cafile）「%1」に PEM 形式の証明書がありません。").arg(shown(s.caFile));
    }
    return sentences(problems);
}

bool isTopicLevel(const QString &name)
{
    const QList<uint> characters = name.toUcs4();
    // The empty name has to be turned away before front() and back() below, which need at least
    // one character.
    if (characters.isEmpty() || characters.size() > MaxTopicLevel)
        return false;
    if (name.startsWith(QLatin1Char('$')) || name.front().isSpace() || name.back().isSpace())
        return false;
    if (!wellFormed(name))
        return false;
    return std::all_of(characters.begin(), characters.end(), [](uint c) { return isNameCharacter(char32_t(c)); });
}

// The file is examined, read and examined again, and its password accepted when both looks agree.
// Each refusal carries an empty password and a problem, so callers should test the problem first.
PasswordRead readPasswordFile(const QString &path)
{
    if (path.isEmpty()) {
        PasswordRead none;
        none.problem = QCoreApplication::translate("ConferenceSettings", "パスワードファイルが指定されていません。");
        return none;
    }
    const std::optional<struct stat> before = statusOf(path);
    if (!before) {
        // errno is still the one stat() left in statusOf(), so no other call belongs in between. A
        // path component that is no directory counts as a missing file.
        const bool gone = errno == ENOENT || errno == ENOTDIR;
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "を読めませんでした：%1。")
                                         .arg(readErrorText(gone ? FileBytes::Error::Missing : FileBytes::Error::Unreadable,
                                                            MaxPasswordFileBytes)));
    }
    if (!S_ISREG(before->st_mode))
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "を読めませんでした：%1。")
                                         .arg(readErrorText(FileBytes::Error::NotRegular, MaxPasswordFileBytes)));
    const QString permissions = permissionProblem(*before);
    if (!permissions.isEmpty())
        return refusedPassword(path, permissions);

    const FileBytes file = readRegularFile(path, MaxPasswordFileBytes);
    if (file.error != FileBytes::Error::None)
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "を読めませんでした：%1。")
                                         .arg(readErrorText(file.error, MaxPasswordFileBytes)));
    // What was read is the file whose owner and mode were looked at.
    const std::optional<struct stat> after = statusOf(path);
    if (!after || !sameFile(*before, *after))
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "が読んでいる間に置き換えられました。もう一度試してください。"));

    PasswordRead result;
    result.password = firstLine(file.bytes);
    // MqttLink treats an empty password as none at all, so a blank first line is reported here;
    // later lines are not searched.
    if (result.password.isEmpty())
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "の最初の行が空です。パスワードを 1 行目に書いてください。"));
    // MqttLink passes the password to the library as a C string, which would end at the NUL and
    // send a shortened password.
    if (result.password.contains('\0'))
        return refusedPassword(path, QCoreApplication::translate("ConferenceSettings", "の最初の行に NUL 文字があります。パスワードに使えない文字です。"));
    return result;
}

// Both names must already have passed isTopicLevel(): they are joined in unchecked, and a slash in
// one would add a level. The id jsai2027 and room B会場 give tavrin/jsai2027/B会場/state.
QString stateTopic(const QString &conference, const QString &room)
{
    return TopicRoot + conference + QLatin1Char('/') + room + QStringLiteral("/state");
}

QString noticeTopic(const QString &conference, const QString &room)
{
    return TopicRoot + conference + QLatin1Char('/') + room + QStringLiteral("/notice");
}

// The + matches exactly one level, so the filter covers the rooms' state topics but not their
// notices.
QString allStatesFilter(const QString &conference)
{
    return TopicRoot + conference + QStringLiteral("/+/state");
}

QString roomOfStateTopic(const QString &conference, const QString &topic)
{
    const QString prefix = TopicRoot + conference + QLatin1Char('/');
    const QString suffix = QStringLiteral("/state");
    // The slash that ends the prefix can also be the one that starts the suffix: tavrin/c/state
    // passes both tests with 14 characters where 9 + 6 = 15 are needed. Without the size test the
    // length below would be -1, which mid() takes as the rest of the string, and "state" would
    // pass for a room.
    if (!isTopicLevel(conference) || !topic.startsWith(prefix) || !topic.endsWith(suffix)
        || topic.size() < prefix.size() + suffix.size())
        return QString();
    const QString room = topic.mid(prefix.size(), topic.size() - prefix.size() - suffix.size());
    // Also refuses an empty room, as in tavrin/c//state, and one spanning levels, as in
    // tavrin/c/a/b/state.
    return isTopicLevel(room) ? room : QString();
}
