#pragma once

#include <QByteArray>
#include <QString>

// The file-system side of saving the settings file: where a save may write,
// the backup of an old file, what an interrupted save left behind, and a
// replacement that a power cut cannot leave half done. Messages are phrases
// without a final "。", in the interface's language at the moment they are
// made, and name the file as the user knows it: name, or the settings file.

// Far beyond any real settings file: the most that is read at start-up, or
// copied for a backup.
constexpr qint64 MaxSettingsFileBytes = 16 * 1024 * 1024;

// False also for a folder that was deleted while a program still works in it.
bool folderExists(const QString &folder);

// Where a save of the entry at path goes: the entry itself, or the regular
// file a symbolic link there leads to, so that the link is kept. refusal says
// why nothing may be written, for anything but a regular file or a new name.
struct SaveTarget
{
    QString path;
    bool exists = false;
    QString refusal;
};

SaveTarget resolveSaveTarget(const QString &path, const QString &name);

// A backup of the file at source under the first of the names
// "<namesFrom>.bak", "<namesFrom>.bak.1", ... that is free, or the one that
// already holds the same file. A hard link where the file system allows it,
// so that no byte is read; otherwise a copy of at most 16 MiB. An existing
// entry of a backup name, a dangling link included, is never written.
struct Backup
{
    QString path;      // empty when none could be made
    bool made = false; // path is a new entry that this save created
    QString reason;    // why none could be made
};

Backup keepBackup(const QString &source, const QString &namesFrom);

// Removes the temporary files that a save killed between writing and renaming
// left beside path: regular files of this user named "<name of path>." and six
// letters as the save's temporary files are. A name that a person might give,
// in one letter case or a capitalised word (".backup", ".Backup"), is kept.
void removeLeftoverTemporaries(const QString &path);

struct WriteOutcome
{
    QString reason; // empty on success
    bool replaced = false; // the file at path holds the new bytes
};

// Writes bytes to a temporary file beside path, flushes it to disk, renames it
// over path and flushes the folder, so that after a crash path holds either
// the old or the new bytes.
WriteOutcome writeDurably(const QString &path, const QByteArray &bytes, const QString &name);
