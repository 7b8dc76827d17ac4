/*
 * Reads whole files up to a size limit and appends to files, and turns each kind of failure into a
 * phrase for the user. On Unix both operations take the same path: the name is examined with lstat
 * and stat, the findings choose the open flags, and fstat then judges the descriptor, because the
 * name may have come to mean something else in between. Reading and writing work on that
 * descriptor alone, which the public function closes after its helper returns. Elsewhere QFileInfo
 * and QFile do the same checks by name. Failures travel as enum values, so the text is made only
 * when a caller asks for it.
 */
#include "regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

FileBytes failed(FileBytes::Error error)
{
    FileBytes result;
    result.error = error;
    return result;
}

AppendOutcome appendFailed(AppendOutcome::Error error, const QString &detail = QString())
{
    return {error, detail};
}

// Whole units, rounded down: 16777216 bytes give "16 MiB" and 1572864 give "1 MiB". Below 1024
// bytes the division yields 0, which is raised to "1 KiB".
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 KiB").arg(std::max<qint64>(1, bytes / 1024));
}

#ifdef Q_OS_UNIX

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands at a path, looked at without opening it.
struct Entry
{
    bool exists = false;
    int error = 0;         // errno of lstat when !exists
    bool link = false;
    bool dangling = false; // a link to nothing
    bool regular = false;  // the entry, or what the link leads to
    qint64 size = 0;
};

// lstat comes first because stat alone could not tell a dangling link from a name that does not
// exist. For a link, the second call overwrites st, so regular and size describe the target, while
// link still describes the entry itself.
Entry inspect(const QByteArray &path)
{
    Entry entry;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        entry.error = errno;
        return entry;
    }
    entry.exists = true;
    entry.link = S_ISLNK(st.st_mode);
    if (entry.link && ::stat(path.constData(), &st) != 0) {
        entry.dangling = true;
        return entry;
    }
    entry.regular = S_ISREG(st.st_mode);
    entry.size = st.st_size;
    return entry;
}

// ENOTDIR means that a part of the path before the last name is not a folder, so nothing can stand
// at the path either.
bool gone(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// A link may be followed, since it led to a regular file a moment ago; an
// entry that was no link must not have become one.
int openFlags(const Entry &entry)
{
    // O_NONBLOCK keeps open() from waiting should a FIFO have taken the name since inspect(), and
    // O_NOCTTY keeps a terminal from becoming the controlling one. With O_NOFOLLOW, a link that
    // replaced a plain entry makes open() fail with ELOOP, which the callers report as NotRegular.
    return O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (entry.link ? 0 : O_NOFOLLOW);
}

// Read through QFile on the descriptor: its reads are Qt's own, made with
// the size of the file known.
FileBytes readOpenFile(int fd, qint64 maxBytes)
{
    // Asked of the descriptor, not the path: from here on the file cannot be exchanged for another
    // one. Type and size are therefore judged anew, whatever inspect() found.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(FileBytes::Error::Unreadable);
    if (!S_ISREG(st.st_mode))
        return failed(FileBytes::Error::NotRegular);
    if (st.st_size > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    QFile file;
    // DontCloseHandle leaves the descriptor to readRegularFile(), which closes it once on success
    // and failure alike.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return failed(FileBytes::Error::Unreadable);
    FileBytes result;
    result.bytes = file.read(qint64(st.st_size) + 1); // one more shows a file that grew
    if (file.error() != QFileDevice::NoError)
        return failed(FileBytes::Error::Unreadable);
    // With a limit of 100 and a file of 100 bytes, 101 are asked for; if 101 arrive, the file grew
    // past the limit after fstat and is refused.
    if (result.bytes.size() > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    return result;
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped: of 10
// bytes with 4 taken, the next call offers 6 from offset 4. A call interrupted by a signal before
// writing anything is repeated. Empty input succeeds without a call.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Needs size > 0, or the seek would go to -1. Moving the read position does no harm to the append
// that follows, since O_APPEND puts each write at the end of the file.
bool lastByte(int fd, qint64 size, char &byte)
{
    QFile file;
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && file.seek(size - 1)
        && file.getChar(&byte);
}

// Opened for reading too, to see the last byte; a file that may only be
// written is appended to all the same.
int openForAppend(const QByteArray &path, const Entry &entry, bool &readable)
{
    // O_EXCL makes creation fail if an entry, even a dangling link, has appeared since inspect().
    // The append then ends as CannotOpen instead of writing to something that was not examined.
    const int create = entry.exists ? 0 : O_CREAT | O_EXCL;
    readable = true;
    int fd = ::open(path.constData(), O_RDWR | O_APPEND | create | openFlags(entry), 0666);
    // Only an existing file gets the second try. For a new name EACCES concerns the folder, and
    // dropping read access would not help.
    if (fd < 0 && errno == EACCES && entry.exists) {
        readable = false;
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | openFlags(entry));
    }
    return fd;
}

AppendOutcome appendTo(int fd, bool readable, const AppendedBytes &bytesFor)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return appendFailed(AppendOutcome::Error::CannotOpen, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return appendFailed(AppendOutcome::Error::NotRegular);
    char last = 0;
    // An empty file keeps last at 0. A file of 120 bytes whose end cannot be read is reported to
    // the callback as (120, '\n'), as if its last line were complete.
    if (st.st_size > 0 && !(readable && lastByte(fd, st.st_size, last)))
        last = '\n'; // nothing known to mend
    // The callback runs only after the file has been opened and found regular, so it is not called
    // for an append that is refused earlier.
    if (!writeAll(fd, bytesFor(st.st_size, last)))
        return appendFailed(AppendOutcome::Error::WriteFailed, systemError(errno));
    return {};
}

#endif

} // namespace

FileBytes readRegularFile(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return failed(FileBytes::Error::Missing);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const Entry entry = inspect(native);
    // Only a name that is really absent counts as Missing. Another lstat error, such as a folder
    // that may not be searched, is Unreadable, so a caller does not mistake a hidden file for
    // none.
    if (!entry.exists)
        return failed(gone(entry.error) ? FileBytes::Error::Missing : FileBytes::Error::Unreadable);
    if (entry.dangling)
        return failed(FileBytes::Error::Missing);
    if (!entry.regular)
        return failed(FileBytes::Error::NotRegular);
    if (entry.size > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    const int fd = ::open(native.constData(), O_RDONLY | openFlags(entry));
    if (fd < 0) {
        // The file may have been deleted since inspect(), which is still Missing and not a failure
        // to read. errno has to be looked at before another call can change it.
        if (gone(errno))
            return failed(FileBytes::Error::Missing);
        return failed(errno == ELOOP ? FileBytes::Error::NotRegular : FileBytes::Error::Unreadable);
    }
    FileBytes result = readOpenFile(fd, maxBytes);
    ::close(fd);
    return result;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return failed(FileBytes::Error::Missing);
    if (!info.isFile())
        return failed(FileBytes::Error::NotRegular);
    if (info.size() > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(FileBytes::Error::Unreadable);
    FileBytes result;
    // One byte above the limit is enough to tell a file that is too large from one that fits
    // exactly, even if it grew after its size was checked.
    result.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(FileBytes::Error::Unreadable);
    if (result.bytes.size() > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    return result;
#endif
}

// maxBytes matters only for TooLarge and should be the limit that was given to the read, as the
// message quotes it. None yields an empty string.
QString readErrorText(FileBytes::Error error, qint64 maxBytes)
{
    switch (error) {
    case FileBytes::Error::None:
        break;
    case FileBytes::Error::Missing:
        return QCoreApplication::translate("RegularFile", "ファイルがありません");
    case FileBytes::Error::NotRegular:
        return QCoreApplication::translate("RegularFile",
                                           "普通のファイルではありません（パイプや装置、フォルダーなど）");
    case FileBytes::Error::TooLarge:
        return QCoreApplication::translate("RegularFile", "ファイルが大きすぎます（%1 を超えています）")
            .arg(sizeText(maxBytes));
    case FileBytes::Error::Unreadable:
        return QCoreApplication::translate("RegularFile",
                                           "ファイルを読み込めません（読み取りが許可されていない可能性があります）");
    }
    return QString();
}

AppendOutcome appendToRegularFile(const QString &path, const AppendedBytes &bytes)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const Entry entry = inspect(native);
    // An absent name is no error here, because the file will be created. If a parent is missing or
    // is no folder, the open below fails and its errno supplies the detail.
    if (!entry.exists && !gone(entry.error))
        return appendFailed(AppendOutcome::Error::CannotOpen, systemError(entry.error));
    if (entry.dangling)
        return appendFailed(AppendOutcome::Error::DanglingLink);
    if (entry.exists && !entry.regular)
        return appendFailed(AppendOutcome::Error::NotRegular);
    bool readable = true;
    const int fd = openForAppend(native, entry, readable);
    if (fd < 0) {
        // ENXIO: a FIFO without a reader was swapped in; ELOOP: a link was.
        if (errno == ENXIO || errno == ELOOP)
            return appendFailed(AppendOutcome::Error::NotRegular);
        return appendFailed(AppendOutcome::Error::CannotOpen, systemError(errno));
    }
    AppendOutcome outcome = appendTo(fd, readable, bytes);
    // Some file systems report a failed write only at close(), so its result counts too. An error
    // already found is kept, since it came first.
    if (::close(fd) != 0 && outcome.error == AppendOutcome::Error::None)
        outcome = appendFailed(AppendOutcome::Error::WriteFailed, systemError(errno));
    return outcome;
#else
    const QFileInfo info(path);
    // exists() follows the link, so a link that does not exist by that test leads nowhere. Without
    // this check the open could create the target.
    if (info.isSymLink() && !info.exists())
        return appendFailed(AppendOutcome::Error::DanglingLink);
    if (info.exists() && !info.isFile())
        return appendFailed(AppendOutcome::Error::NotRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return appendFailed(AppendOutcome::Error::CannotOpen, file.errorString());
    char last = 0;
    // The same convention as in appendTo(): 0 for an empty file, '\n' when the last byte cannot be
    // read.
    if (file.size() > 0 && (!file.seek(file.size() - 1) || !file.getChar(&last)))
        last = '\n';
    const QByteArray data = bytes(file.size(), last);
    // Reading the last byte moved the position, so it is set to the end again. flush() belongs to
    // the test because a full disk may show only when the buffer is handed to the system.
    if (!file.seek(file.size()) || file.write(data) != data.size() || !file.flush())
        return appendFailed(AppendOutcome::Error::WriteFailed, file.errorString());
    return {};
#endif
}

// detail is used just for CannotOpen and WriteFailed, the kinds that carry the system's text. None
// yields an empty string.
QString appendErrorText(const AppendOutcome &outcome)
{
    switch (outcome.error) {
    case AppendOutcome::Error::None:
        break;
    case AppendOutcome::Error::NotRegular:
        return QCoreApplication::translate(
            "RegularFile", "同じ名前のものが普通のファイルではありません（パイプや装置、フォルダーなど）");
    case AppendOutcome::Error::DanglingLink:
        return QCoreApplication::translate("RegularFile", "同じ名前のリンクがあり、そのリンク先がありません");
    case AppendOutcome::Error::CannotOpen:
        return QCoreApplication::translate("RegularFile",
                                           "ファイルを開けません（フォルダーが書き込み禁止か、ありません）: %1")
            .arg(outcome.detail);
    case AppendOutcome::Error::WriteFailed:
        return QCoreApplication::translate("RegularFile",
                                           "書き込みが途中で失敗しました（ディスクがいっぱいかもしれません）: %1")
            .arg(outcome.detail);
    }
    return QString();
}
