#include "options.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {

// Screen names are short; anything longer, or with control characters,
// did not come from a screen.
constexpr int MaxScreenName = 200;

std::optional<bool> readBool(const QVariant &v)
{
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> readScreenName(const QVariant &v)
{
    if (v.userType() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString();
    if (s.size() > MaxScreenName || std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    return s;
}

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

    void take(const QString &key, QString &field)
    {
        if (!m_file.contains(key))
            return;
        if (const std::optional<QString> s = readScreenName(m_file.value(key)))
            field = *s;
        else
            m_bad.append(key);
    }

    QStringList bad() const { return m_bad; }

private:
    const QSettings &m_file;
    QStringList m_bad;
};

QString unreadable(const QString &path)
{
    return QStringLiteral("オプションファイル「%1」を読めませんでした。すべての選択を既定のまま起動しました。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

OptionsFile::OptionsFile(const QString &directory)
    : m_path(QDir(directory).filePath(OptionsFileName))
{
}

OptionsLoad OptionsFile::load() const
{
    OptionsLoad result;
    const QFileInfo info(m_path);
    if (!info.exists())
        return result;
    if (!info.isFile() || !info.isReadable()) {
        result.problem = unreadable(m_path);
        return result;
    }
    const QSettings file(m_path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        result.problem = unreadable(m_path);
        return result;
    }
    Reader reader(file);
    Options &o = result.options;
    reader.take(OptionKey::SpeakerOpen, o.speakerOpen);
    reader.take(OptionKey::SpeakerScreen, o.speakerScreen);
    reader.take(OptionKey::SpeakerAlways, o.speakerAlways);
    reader.take(OptionKey::FullScreen, o.fullScreen);
    reader.take(OptionKey::LogTalks, o.logTalks);
    if (!reader.bad().isEmpty()) {
        result.problem = QStringLiteral("オプションファイル「%1」の %2 の値が読めないため、既定の値を使います。")
                             .arg(QDir::toNativeSeparators(m_path), reader.bad().join(QStringLiteral("、")));
    }
    return result;
}

OptionWrite OptionsFile::write(const QString &key, const QVariant &value) const
{
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile())
        return {false, QStringLiteral("同じ名前のフォルダーなどがあり、ファイルとして書けません")};
    // QSettings would make a removed start folder again, somewhere nobody looks.
    if (!info.dir().exists())
        return {false, QStringLiteral("起動したフォルダーがもうありません")};
    QSettings file(m_path, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    switch (file.status()) {
    case QSettings::NoError:
        return {true, QString()};
    case QSettings::AccessError:
        return {false, QStringLiteral("書き込みが許されていないか、場所がありません")};
    case QSettings::FormatError:
        break;
    }
    return {false, QStringLiteral("ファイルの形式が正しくありません")};
}
