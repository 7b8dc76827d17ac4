#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Entries a user's file name may hold instead of a regular file. Each one
// blocks or never ends when opened or read as a file: a FIFO waits in open()
// for its other end, /dev/zero never ends, /dev/null swallows what is written.
enum class NotRegular { Fifo, LinkToFifo, LinkToDevNull, LinkToDevZero, Directory, DanglingLink };

inline const char *describe(NotRegular kind)
{
    switch (kind) {
    case NotRegular::Fifo: return "a FIFO";
    case NotRegular::LinkToFifo: return "a link to a FIFO";
    case NotRegular::LinkToDevNull: return "a link to /dev/null";
    case NotRegular::LinkToDevZero: return "a link to /dev/zero";
    case NotRegular::Directory: return "a directory";
    case NotRegular::DanglingLink: return "a dangling link";
    }
    return "?";
}

inline constexpr NotRegular AllNotRegular[] = {NotRegular::Fifo,          NotRegular::LinkToFifo,
                                              NotRegular::LinkToDevNull, NotRegular::LinkToDevZero,
                                              NotRegular::Directory,     NotRegular::DanglingLink};

// Puts kind at path; a FIFO a link leads to is made beside it.
inline bool makeNotRegular(const QString &path, NotRegular kind)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray beside = QFile::encodeName(path + QStringLiteral(".target"));
    switch (kind) {
    case NotRegular::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case NotRegular::LinkToFifo:
        return ::mkfifo(beside.constData(), 0644) == 0 && ::symlink(beside.constData(), native.constData()) == 0;
    case NotRegular::LinkToDevNull:
        return ::symlink("/dev/null", native.constData()) == 0;
    case NotRegular::LinkToDevZero:
        return ::symlink("/dev/zero", native.constData()) == 0;
    case NotRegular::Directory:
        return QDir().mkdir(path);
    case NotRegular::DanglingLink:
        return ::symlink(beside.constData(), native.constData()) == 0;
    }
    return false;
}

// The entry is still what makeNotRegular put there, and nothing was created
// where a link leads.
inline bool stillNotRegular(const QString &path, NotRegular kind)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    const QByteArray beside = QFile::encodeName(path + QStringLiteral(".target"));
    if (::lstat(native.constData(), &st) != 0)
        return false;
    switch (kind) {
    case NotRegular::Fifo:
        return S_ISFIFO(st.st_mode);
    case NotRegular::Directory:
        return S_ISDIR(st.st_mode) && QDir(path).isEmpty();
    case NotRegular::LinkToFifo:
        return S_ISLNK(st.st_mode) && ::lstat(beside.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    case NotRegular::LinkToDevNull:
    case NotRegular::LinkToDevZero:
        return S_ISLNK(st.st_mode);
    case NotRegular::DanglingLink:
        return S_ISLNK(st.st_mode) && ::lstat(beside.constData(), &st) != 0;
    }
    return false;
}

// Ends the test process with a message when the thread that armed it has
// not disarmed it within ms: a call that blocks cannot be timed out from the
// thread it blocks, and a test that hangs would only be ended by ctest's
// timeout minutes later.
class BlockWatch
{
public:
    BlockWatch(const char *what, int ms)
        : m_thread([this, what, ms] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_disarmed; })) {
                  std::fprintf(stderr, "FAIL!  : %s did not return within %d ms (blocked)\n", what, ms);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~BlockWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread; // last: started once the members above exist
};
