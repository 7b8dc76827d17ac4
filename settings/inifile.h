#pragma once

#include "regularfile.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Far beyond any options file a person writes.
constexpr qint64 MaxIniFileBytes = 1024 * 1024;

// An INI file as QSettings reads and writes it, without QSettings ever
// opening the user's path (it would open a FIFO there and wait for ever, and
// reads whatever the path holds by then): the bytes are read with
// readRegularFile and QSettings works on a private copy of them.
class IniCopy
{
public:
    explicit IniCopy(const QString &path);

    // None, or why the file could not be read; Missing leaves the copy empty.
    FileBytes::Error readError() const { return m_error; }
    // The bytes were taken as INI (always true for a missing file).
    bool parsed() const { return m_settings->status() == QSettings::NoError; }
    QSettings &settings() { return *m_settings; }

    // The whole file as it is to be written after the changes made through
    // settings(), or nullopt when the copy could not be written.
    std::optional<QByteArray> bytes();

private:
    QTemporaryDir m_folder;
    FileBytes::Error m_error = FileBytes::Error::None;
    std::unique_ptr<QSettings> m_settings;
};
