/*
 * Loads the options from an INI file and writes them back one key at a time. load() reads through
 * IniCopy and a Reader, which leaves a field at its default and notes the key when a value does
 * not fit; the noted keys end up in one message. write() resolves the target, changes one key in a
 * private copy and hands the whole contents to writeDurably(). The two share only the path, so
 * each write starts from the file as it then stands.
 */
#include "options.h"

#include "inifile.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Screen names are short; anything longer, or with control characters,
// did not come from a screen.
constexpr int MaxScreenName = 200;
// A path the chair chose in a file dialog.
constexpr int MaxPath = 4096;

// Compared as text, since INI values carry no type: " TRUE " and "1" are true, while "yes" or an
// empty value gives nullopt.
std::optional<bool> readBool(const QVariant &v)
{
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> readText(const QVariant &v, int maxLength)
{
    // QSettings turns an unquoted value with commas into a string list; such a value is refused,
    // not joined or cut.
    if (v.userType() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString();
    if (s.size() > maxLength || std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    return s;
}

// Copies values into fields that already hold their defaults: a key not in the file leaves its
// field alone, and one with an unfit value does too but is noted in m_bad. It keeps a reference to
// the settings, so the IniCopy they belong to must outlive it.
class Reader
{
public:
    explicit Reader(const QSettings &file) : m_file(file) {}

    void take(const QString &key, bool &field)
    {
        if (!m_file.contains(key))
            return;
        if (const std::optional<bool> b = readBool(m_file.value(key)))
            field = *b;
        else
            m_bad.append(key);
    }

    void take(const QString &key, QString &field, int maxLength = MaxScreenName)
    {
        if (!m_file.contains(key))
            return;
        if (const std::optional<QString> s = readText(m_file.value(key), maxLength))
            field = *s;
        else
            m_bad.append(key);
    }

    void take(const QString &key, int &field, int lowest, int highest)
    {
        if (!m_file.contains(key))
            return;
        bool ok = false;
        const int n = m_file.value(key).toString().trimmed().toInt(&ok);
        // Both bounds are included: for 0 to 100, "100" is taken, while "101" and "20%" are noted
        // as bad.
        if (ok && n >= lowest && n <= highest)
            field = n;
        else
            m_bad.append(key);
    }

    QStringList bad() const { return m_bad; }
    void markBad(const QString &key) { m_bad.append(key); }

private:
    const QSettings &m_file;
    QStringList m_bad;
};

QString unreadable(const QString &path, const QString &why)
{
    return QCoreApplication::translate("OptionsFile", "オプションファイル「%1」を読めませんでした：%2。すべての選択を既定のまま起動しました。")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

OptionsFile::OptionsFile(const QString &directory)
    : m_path(QDir(directory).filePath(OptionsFileName))
{
}

OptionsLoad OptionsFile::load() const
{
    OptionsLoad result;
    IniCopy file(m_path);
    // No file is the normal first start: defaults, and no problem to report.
    if (file.readError() == FileBytes::Error::Missing)
        return result;
    if (file.readError() != FileBytes::Error::None) {
        result.problem = unreadable(m_path, readErrorText(file.readError(), MaxIniFileBytes));
        return result;
    }
    if (!file.parsed()) {
        result.problem = unreadable(m_path, QCoreApplication::translate("OptionsFile", "INI ファイルとして読めません"));
        return result;
    }
    Reader reader(file.settings());
    Options &o = result.options;
    reader.take(OptionKey::SpeakerOpen, o.speakerOpen);
    reader.take(OptionKey::SpeakerScreen, o.speakerScreen);
    reader.take(OptionKey::SpeakerAlways, o.speakerAlways);
    reader.take(OptionKey::FullScreen, o.fullScreen);
    reader.take(OptionKey::LogTalks, o.logTalks);
    reader.take(OptionKey::ProgrammeFile, o.programmeFile, MaxPath);
    reader.take(OptionKey::ProgrammeOnSpeaker, o.programmeOnSpeaker);
    reader.take(OptionKey::DiscussionShare, o.discussionShare, 0, 100);
    reader.take(OptionKey::Language, o.language, 2);
    // "eng" is already refused by the length limit and leaves the field empty, so it is not noted
    // twice; "fr" fits the limit and is caught here.
    if (!o.language.isEmpty() && o.language != QLatin1String("ja") && o.language != QLatin1String("en")) {
        o.language.clear();
        reader.markBad(OptionKey::Language);
    }
    if (const QStringList bad = reader.bad(); !bad.isEmpty()) {
        // The keys as they stand in the file; English says "value" or "values".
        result.problem = QCoreApplication::translate("OptionsFile", "オプションファイル「%1」の %2 の値が読めないため、既定の値を使います。", nullptr,
                                                     int(bad.size()))
                             .arg(QDir::toNativeSeparators(m_path),
                                  bad.join(QCoreApplication::translate("OptionsFile", "、", "between keys")));
    }
    return result;
}

// The file is read, changed in a private copy and written back whole through
// a temporary file and a rename, like the settings file: never opened for
// writing, so nothing at its name is written into.
OptionWrite OptionsFile::write(const QString &key, const QVariant &value) const
{
    // A removed start folder is not made again, somewhere nobody looks.
    if (!folderExists(QFileInfo(m_path).absolutePath()))
        return {false, QCoreApplication::translate("OptionsFile", "起動したフォルダーがもうありません")};
    // From here on target.path is used in place of m_path, so the file read and the file replaced
    // are the same.
    const SaveTarget target = resolveSaveTarget(m_path, OptionsFileName);
    if (!target.refusal.isEmpty())
        return {false, target.refusal};
    IniCopy file(target.path);
    // A missing file is fine: the copy starts empty and the write creates the file with this one
    // key. After another error the write stops, as replacing the file would lose the keys that
    // could not be read.
    if (file.readError() != FileBytes::Error::None && file.readError() != FileBytes::Error::Missing)
        return {false, QCoreApplication::translate("OptionsFile", "今のファイルを読めないため、書き換えません：%1")
                           .arg(readErrorText(file.readError(), MaxIniFileBytes))};
    // Tested before setValue(), so a garbled file is left as it stands.
    if (!file.parsed())
        return {false, QCoreApplication::translate("OptionsFile", "ファイルの形式が正しくありません")};
    file.settings().setValue(key, value);
    const std::optional<QByteArray> bytes = file.bytes();
    if (!bytes)
        return {false, QCoreApplication::translate("OptionsFile", "書き込む内容を一時フォルダーに用意できませんでした")};
    removeLeftoverTemporaries(target.path);
    const WriteOutcome written = writeDurably(target.path, *bytes, OptionsFileName);
    if (!written.reason.isEmpty())
        return {false, written.reason};
    return {true, QString()};
}
