/*
 * Reads an INI file into a copy in a temporary folder, lets QSettings work on that copy and hands
 * the edited copy back as bytes for the caller to write.
 */
#include "inifile.h"

#include <QFile>

namespace {

QString copyPath(const QTemporaryDir &folder)
{
    return folder.filePath(QStringLiteral("copy.ini"));
}

bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size()
        && file.flush();
}

} // namespace

IniCopy::IniCopy(const QString &path)
{
    const FileBytes file = readRegularFile(path, MaxIniFileBytes);
    m_error = file.error;
    if (m_error == FileBytes::Error::None && (!m_folder.isValid() || !writeCopy(copyPath(m_folder), file.bytes)))
        m_error = FileBytes::Error::Unreadable; // no place for the copy: as good as unreadable
    // Made even after a failed read, so that settings() and parsed() have an object to use.
    m_settings = std::make_unique<QSettings>(copyPath(m_folder), QSettings::IniFormat);
}

std::optional<QByteArray> IniCopy::bytes()
{
    if (!m_folder.isValid())
        return std::nullopt;
    // QSettings keeps changes in memory until synced; without this the copy could be read in its
    // old state.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return std::nullopt;
    const FileBytes file = readRegularFile(copyPath(m_folder), MaxIniFileBytes);
    if (file.error == FileBytes::Error::Missing)
        return QByteArray(); // nothing was ever set
    if (file.error != FileBytes::Error::None)
        return std::nullopt;
    return file.bytes;
}
