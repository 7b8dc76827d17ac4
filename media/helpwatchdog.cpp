#include "helpwatchdog.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdlib>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char TooLongVariable[] = "TAVRIN_HELP_TOO_LONG";

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

HelpWatchdog::HelpWatchdog(QObject *parent)
    : QObject(parent), m_lastBeat(nowMs()), m_given(pagesThatTookTooLong())
{
    for (const QString &argument : QCoreApplication::arguments())
        m_arguments.push_back(QFile::encodeName(argument).toStdString());
    m_beat.setInterval(250);
    connect(&m_beat, &QTimer::timeout, this, [this] { m_lastBeat = nowMs(); });
    m_beat.start();
    m_thread = std::thread([this] { watch(); });
}

HelpWatchdog::~HelpWatchdog()
{
    m_stop = true;
    m_thread.join();
}

QStringList HelpWatchdog::pagesThatTookTooLong()
{
    static const QStringList pages = [] {
        const QString list = qEnvironmentVariable(TooLongVariable);
        // Not passed on to what the viewer starts, such as the browser.
        qunsetenv(TooLongVariable);
        return list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }();
    return pages;
}

void HelpWatchdog::setPage(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    m_page = path;
}

void HelpWatchdog::watch()
{
    qint64 lastLook = nowMs();
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 now = nowMs();
        // A look that comes this late means the whole process was stopped
        // (a debugger, SIGSTOP), not only its event loop.
        if (now - lastLook > 2000)
            m_lastBeat = now;
        lastLook = now;
        if (now - m_lastBeat > LimitMs)
            giveUp();
    }
}

// Runs on the watchdog's thread while the event loop is stuck, so it touches
// nothing of Qt's GUI.
void HelpWatchdog::giveUp()
{
    QStringList pages = m_given;
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (!m_page.isEmpty() && !pages.contains(m_page))
            pages.append(m_page);
    }
#ifdef Q_OS_LINUX
    std::vector<char *> argv;
    for (std::string &s : m_arguments)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    ::setenv(TooLongVariable, QFile::encodeName(pages.join(QLatin1Char('\n'))).constData(), 1);
    // The window's display connection and the sockets end with this image.
    for (int fd = 3; fd < 1024; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::execv("/proc/self/exe", argv.data());
#endif
    std::_Exit(EXIT_FAILURE);
}
