/*
 * Replaces a file so that its old content stays whole until the new content is on disk, and can
 * first keep the old file under a backup name. A save resolves the target first, since the other
 * steps work on the path found there; then it places the backup, clears leftovers of earlier saves
 * and writes. The backup must come before the write, because the rename takes the old file's name
 * away. Nothing is shared between the steps but the files themselves, and each step reports
 * failure as a translated phrase in its result.
 */
#include "savefile.h"

#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Counts the plain ".bak" too, so the last name tried is ".bak.999".
constexpr int MaxBackups = 1000;
// Must agree with the six question marks in the pattern of removeLeftoverTemporaries().
constexpr int TemporarySuffixLength = 6;

QString diskFull(const QString &name)
{
    return QCoreApplication::translate("SaveFile", "「%1」を書き込めませんでした（ディスクの空きが足りない可能性があります）").arg(name);
}

// A non-empty refusal is what tells the caller not to write; path stays empty and exists false.
SaveTarget refused(const QString &reason)
{
    SaveTarget target;
    target.refusal = reason;
    return target;
}

// What a name at path is, as the user sees it in a message.
QString kindRefusal(const QFileInfo &entry, const QFileInfo &target, const QString &name)
{
    if (target.isDir())
        return entry.isSymLink() ? QCoreApplication::translate("SaveFile", "「%1」はリンクで、そのリンク先がフォルダーのため、保存できません").arg(name)
                                 : QCoreApplication::translate("SaveFile", "「%1」という名前のフォルダーがあるため、保存できません").arg(name);
    return entry.isSymLink()
        ? QCoreApplication::translate("SaveFile", "「%1」はリンクで、そのリンク先が普通のファイルではない（パイプや装置などの）ため、保存できません")
              .arg(name)
        : QCoreApplication::translate("SaveFile", "「%1」が普通のファイルではない（パイプや装置などの）ため、保存できません").arg(name);
}

#ifdef Q_OS_UNIX
// Flushes what the system holds for the descriptor. Data still in a QFile's own buffer is not
// covered, so callers flush that first.
bool syncDescriptor(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL; // EINVAL: the file system keeps nothing to flush
}

// Flushing a file does not by itself record its name. The folder holds the name, so a new link or
// a rename is made lasting by flushing the folder.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncDescriptor(fd);
    ::close(fd);
    return synced;
}

// Device and inode must both match, as inode numbers repeat across file systems. A link at a is
// followed but one at b is not, so a symbolic link under a backup name never passes for the file
// it points to.
bool sameInode(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

bool ownRegularFile(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid();
}
#else
// Elsewhere QSaveFile::commit() flushes the file itself, and a folder cannot
// be flushed.
bool syncDescriptor(int)
{
    return true;
}

bool syncFolder(const QString &)
{
    return true;
}

bool sameInode(const QString &, const QString &)
{
    return false;
}

bool ownRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}
#endif

// Two files that cannot be read, or that exceed the limit, count as different. The caller then
// goes on to the next name rather than take an unverified file for the backup.
bool sameBytes(const QString &pathA, const QString &pathB)
{
    const FileBytes a = readRegularFile(pathA, MaxSettingsFileBytes);
    const FileBytes b = readRegularFile(pathB, MaxSettingsFileBytes);
    return a.error == FileBytes::Error::None && b.error == FileBytes::Error::None && a.bytes == b.bytes;
}

bool holdsSameFile(const QString &source, const QString &candidate)
{
    const QFileInfo info(candidate);
    if (info.isSymLink() || !info.isFile())
        return false;
    // The inode test comes first because it reads no content, and it also recognises a hard link
    // to a file above the size limit.
    return sameInode(source, candidate) || sameBytes(source, candidate);
}

// With "x" as namesFrom, 0 gives "x.bak", 1 gives "x.bak.1" and 2 gives "x.bak.2".
QString backupName(const QString &namesFrom, int n)
{
    const QString first = namesFrom + QStringLiteral(".bak");
    return n == 0 ? first : first + QLatin1Char('.') + QString::number(n);
}

// Taken lets keepBackup() try the next name if the entry there is not the same file; Failed ends
// the search, and reason then says why.
enum class Placed { Made, Taken, Failed };

// exists() follows links and is false for a dangling one, which still occupies the name; hence the
// second test.
bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// NewOnly creates the name or fails, and never follows a link there. name is
// the source as the user knows it.
Placed copyExclusively(const QString &source, const QString &candidate, const QString &name, QString &reason)
{
    // The source is read completely before the candidate is created, so a source that cannot be
    // read leaves no empty backup behind.
    const FileBytes in = readRegularFile(source, MaxSettingsFileBytes);
    if (in.error == FileBytes::Error::TooLarge) {
        reason = QCoreApplication::translate("SaveFile", "元のファイルが 16 MiB を超えていてコピーせず、このフォルダーでは"
                                                 "別名（ハードリンク）で残すこともできません");
        return Placed::Failed;
    }
    if (in.error != FileBytes::Error::None) {
        reason = QCoreApplication::translate("SaveFile", "元のファイル「%1」を読めません").arg(name);
        return Placed::Failed;
    }
    const QByteArray &bytes = in.bytes;
    QFile out(candidate);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // The open fails both for an occupied name and for a folder that allows no new file. Only
        // the first is worth another name.
        if (entryExists(candidate))
            return Placed::Taken;
        reason = QCoreApplication::translate("SaveFile", "バックアップ「%1」を作れません").arg(QFileInfo(candidate).fileName());
        return Placed::Failed;
    }
    // The copy must be on disk before Made is returned, as the caller goes on to replace the
    // original. The order matters: write() fills the buffer, flush() hands it to the system and
    // the sync takes it to disk. A partial copy is removed so that it cannot pass for a backup.
    if (out.write(bytes) != bytes.size() || !out.flush() || !syncDescriptor(out.handle())) {
        out.remove();
        reason = QCoreApplication::translate("SaveFile", "バックアップ「%1」を書き込めません（ディスクの空きが足りない可能性があります）")
                     .arg(QFileInfo(candidate).fileName());
        return Placed::Failed;
    }
    return Placed::Made;
}

Placed placeBackup(const QString &source, const QString &candidate, const QString &name, QString &reason)
{
#ifdef Q_OS_UNIX
    // link() creates the name in one step and fails with EEXIST if any entry stands there, even a
    // dangling link. Both names then share one inode, yet the backup keeps the old bytes, because
    // the save renames a new file over the other name instead of writing into the shared one.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(candidate).constData()) == 0) {
        syncFolder(QFileInfo(candidate).absolutePath());
        return Placed::Made;
    }
    if (errno == EEXIST)
        return Placed::Taken;
    // No hard link here: another file system, one without links, or a file
    // the kernel lets only its owner link.
#endif
    return copyExclusively(source, candidate, name, reason);
}

// The save's temporary names are six random letters of both cases.
bool isTemporarySuffix(const QString &suffix)
{
    if (suffix.size() != TemporarySuffixLength)
        return false;
    // Needs a lower-case letter and a capital after the first place: "aBcdef" qualifies, while
    // "backup", "Backup" and "BACKUP" do not. A real temporary name that happens to look like
    // those is left in place, the price of not deleting a user's file.
    bool lower = false, upperAfterFirst = false;
    for (int i = 0; i < suffix.size(); ++i) {
        const char16_t c = suffix.at(i).unicode();
        const bool isLower = c >= u'a' && c <= u'z', isUpper = c >= u'A' && c <= u'Z';
        if (!isLower && !isUpper)
            return false;
        lower = lower || isLower;
        upperAfterFirst = upperAfterFirst || (isUpper && i > 0);
    }
    return lower && upperAfterFirst;
}

QString commitFailure(const QSaveFile &file, const QString &name)
{
    // Must be asked after commit() has failed, as the error is read from the file object.
    switch (file.error()) {
    case QFileDevice::RenameError:
        return QCoreApplication::translate("SaveFile", "書き込んだ内容で「%1」を置き換えられませんでした").arg(name);
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return diskFull(name);
    default:
        return QCoreApplication::translate("SaveFile", "「%1」を保存できませんでした").arg(name);
    }
}

} // namespace

bool folderExists(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
#ifdef Q_OS_UNIX
    struct stat st;
    // A process can still reach its working folder after the folder was deleted, but the link
    // count is then 0.
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_nlink > 0;
#else
    return true;
#endif
}

SaveTarget resolveSaveTarget(const QString &path, const QString &name)
{
    const QFileInfo entry(path);
    QString finalPath = path;
    if (entry.isSymLink()) {
        // Saving to the resolved path makes the rename replace the file behind the link and not
        // the link itself. The result is empty when the target does not exist.
        finalPath = entry.canonicalFilePath();
        if (finalPath.isEmpty())
            return refused(QCoreApplication::translate("SaveFile", "「%1」はリンクで、そのリンク先がないため、保存できません").arg(name));
    }
    const QFileInfo target(finalPath);
    if (target.exists() && !target.isFile())
        return refused(kindRefusal(entry, target, name));
    const QString folder = target.absolutePath();
    // The folder must be writable even to overwrite an existing file, since the save creates a
    // temporary file there and renames it.
    if (!QFileInfo(folder).isWritable())
        return refused(QCoreApplication::translate("SaveFile", "フォルダー「%1」に書き込みが許可されていないため、保存できません")
                           .arg(QDir::toNativeSeparators(folder)));
    // A rename needs permission on the folder and not on the file it replaces, so the file's own
    // write protection has to be checked separately.
    if (target.exists() && !target.isWritable())
        return refused(QCoreApplication::translate("SaveFile", "「%1」が読み取り専用のため、上書きできません（ファイルの書き込み許可を確かめてください）")
                           .arg(name));
    SaveTarget result;
    result.path = finalPath;
    result.exists = target.exists();
    return result;
}

// source and namesFrom can differ: when the settings name is a link, source is the file behind it
// and the backup is placed beside the link. That may be another file system, where the hard link
// fails and a copy is made.
Backup keepBackup(const QString &source, const QString &namesFrom)
{
    Backup backup;
    for (int n = 0; n < MaxBackups; ++n) {
        const QString candidate = backupName(namesFrom, n);
        const Placed placed = placeBackup(source, candidate, QFileInfo(namesFrom).fileName(), backup.reason);
        if (placed == Placed::Failed)
            return backup;
        // A name already holding the same file is reused, so repeated saves do not pile up
        // backups. If ".bak" holds something else and ".bak.1" the same bytes, path is ".bak.1"
        // and made is false, which keeps SaveSettings() from deleting that older backup when the
        // write fails.
        if (placed == Placed::Made || holdsSameFile(source, candidate)) {
            backup.path = candidate;
            backup.made = placed == Placed::Made;
            return backup;
        }
    }
    backup.reason = QCoreApplication::translate("SaveFile", "バックアップに使える名前（「%1」〜「%2」）がすべて使われています")
                        .arg(QFileInfo(backupName(namesFrom, 0)).fileName(),
                             QFileInfo(backupName(namesFrom, MaxBackups - 1)).fileName());
    return backup;
}

void removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    // The pattern only narrows the list. A file name containing wildcard characters such as "?" or
    // "[" could match names of other files, so the loop compares the prefix literally before
    // anything is removed.
    const QStringList names = folder.entryList({prefix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::NoSymLinks
                                                   | QDir::CaseSensitive);
    for (const QString &name : names) {
        const QString leftover = folder.filePath(name);
        if (name.startsWith(prefix) && isTemporarySuffix(name.mid(prefix.size())) && ownRegularFile(leftover))
            QFile::remove(leftover);
    }
}

// There are three outcomes: replaced with no reason is success, a reason without replaced means
// the old file stands, and both together mean that the new bytes are in place but the folder could
// not be flushed.
WriteOutcome writeDurably(const QString &path, const QByteArray &bytes, const QString &name)
{
    WriteOutcome outcome;
    const QString folder = QFileInfo(path).absolutePath();
    // The temporary file is created in the same folder, which keeps the final rename within one
    // file system.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.reason = QCoreApplication::translate("SaveFile", "フォルダー「%1」に新しいファイルを作れませんでした（%2）")
                             .arg(QDir::toNativeSeparators(folder), file.errorString());
        return outcome;
    }
    // QSaveFile::commit() ignores a failure of the flush it does itself and
    // then renames an empty file over the old one, so flush here and check.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncDescriptor(file.handle())) {
        // After cancelWriting(), commit() discards the temporary file instead of renaming it, so
        // the file at path is untouched.
        file.cancelWriting();
        file.commit();
        outcome.reason = diskFull(name);
        return outcome;
    }
    if (!file.commit()) {
        outcome.reason = commitFailure(file, name);
        return outcome;
    }
    // Set before the folder is flushed, because the rename has already happened. SaveSettings()
    // relies on it to keep the backup even when the flush fails.
    outcome.replaced = true;
    if (!syncFolder(folder))
        outcome.reason = QCoreApplication::translate("SaveFile", "「%1」は書き込みましたが、ディスクに記録されたことを確かめられませんでした")
                             .arg(name);
    return outcome;
}
