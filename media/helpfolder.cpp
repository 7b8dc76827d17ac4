#include "helpfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

HelpFolder::HelpFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        m_root = canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/');
}

QString HelpFolder::localFile(const QUrl &url) const
{
    if (m_root.isEmpty() || !url.isLocalFile() || !url.host().isEmpty())
        return QString();
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return canonical.startsWith(m_root) ? canonical : QString();
}

namespace {

FileBytes failed(FileBytes::Error error)
{
    FileBytes result;
    result.error = error;
    return result;
}

#ifdef Q_OS_UNIX

FileBytes readOpenFile(int fd, qint64 maxBytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(FileBytes::Error::Unreadable);
    if (!S_ISREG(st.st_mode))
        return failed(FileBytes::Error::NotRegular);
    if (st.st_size > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    FileBytes result;
    result.bytes.resize(qsizetype(st.st_size) + 1); // one more shows a file that grew
    qsizetype used = 0;
    while (used < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + used, size_t(result.bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(FileBytes::Error::Unreadable);
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    result.bytes.truncate(used);
    return result;
}

#endif

} // namespace

FileBytes readRegularFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failed(FileBytes::Error::Missing);
    // Checked before opening, since opening a FIFO waits for a writer and
    // opening a device may already act on it.
    if (!info.isFile())
        return failed(FileBytes::Error::NotRegular);
    if (info.size() > maxBytes)
        return failed(FileBytes::Error::TooLarge);
#ifdef Q_OS_UNIX
    // The file may be swapped between the check and the open: opened without
    // waiting, and checked again on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(errno == ENOENT ? FileBytes::Error::Missing : FileBytes::Error::Unreadable);
    FileBytes result = readOpenFile(fd, maxBytes);
    ::close(fd);
    return result;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(FileBytes::Error::Unreadable);
    FileBytes result;
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes)
        return failed(FileBytes::Error::TooLarge);
    return result;
#endif
}
