#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way the program opens a file that a user names, puts beside it or
// may replace with something else: the settings, the options file, the talk
// log, the bells' sounds, the help. Only a regular file, or a symbolic link
// to one, is opened. A FIFO, a device, a socket or a folder is refused before
// open() is called, since opening a FIFO waits for the other end and opening
// a device may already act on it; what open() then returns is checked again,
// so that an entry swapped in between is refused as well. No open waits.

struct FileBytes
{
    enum class Error { None, Missing, NotRegular, TooLarge, Unreadable };
    QByteArray bytes;
    Error error = Error::None;
};

// Reads a whole file of at most maxBytes. A dangling link counts as Missing.
FileBytes readRegularFile(const QString &path, qint64 maxBytes);

// Why a file could not be read, as a phrase without a final "。", in the
// interface's language of the moment:
// "普通のファイルではありません（パイプや装置、フォルダーなど）".
QString readErrorText(FileBytes::Error error, qint64 maxBytes);

struct AppendOutcome
{
    enum class Error {
        None,
        NotRegular,   // a FIFO, device, socket or folder, or a link to one
        DanglingLink, // a link whose target does not exist: nothing is created there
        CannotOpen,   // no such folder, no permission
        WriteFailed,  // the bytes did not all reach the file
    };
    Error error = Error::None;
    QString detail; // the system's own words for CannotOpen and WriteFailed
};

// What an append writes, given the file's size before it and its last byte
// (0 for an empty file).
using AppendedBytes = std::function<QByteArray(qint64 size, char lastByte)>;

// Appends to the regular file at path, or creates it when no entry of that
// name exists (never through a link). The bytes go at the end of the file;
// bytes already in it are never rewritten.
AppendOutcome appendToRegularFile(const QString &path, const AppendedBytes &bytes);

// Why an append failed, as a phrase without a final "。", in the interface's
// language of the moment.
QString appendErrorText(const AppendOutcome &outcome);
