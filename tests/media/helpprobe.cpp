/*
 * Finds, counts and kills help viewer processes by reading /proc, and registers the help plug-in's
 * entry points for the test program. The kill and count functions both build on one scan that
 * matches a viewer by its first argument. Nothing is cached between calls, so each result is a
 * snapshot that may be out of date as soon as it returns.
 */
#include "helpprobe.h"

#include "helpprocess.h"
#include "plugins.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>

namespace {

// A namespace-scope constant, so its initializer registers both entries during static
// initialization, without a call from the test.
const bool helpProvided = [] {
    plugins::provide(HelpPluginName, HelpViewerEntry, reinterpret_cast<QFunctionPointer>(&runHelpViewer));
    plugins::provide(HelpPluginName, HelpRequestEntry, reinterpret_cast<QFunctionPointer>(&askHelpViewer));
    return true;
}();

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isZombie(const QString &pid)
{
    // The command name stands in parentheses and may itself contain spaces or ")", so the last ")"
    // is the one that ends it. In "12 (a) b) Z 1" the state letter follows two characters later.
    // An unreadable file counts as a zombie, since the process has gone.
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype paren = stat.lastIndexOf(')');
    return paren < 0 || stat.mid(paren + 2, 1) == "Z";
}

} // namespace

QList<qint64> helpViewerProcesses(const QString &helpFile)
{
    const QByteArray wanted = "--help-viewer=" + QFile::encodeName(helpFile);
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> args = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        if (args.size() >= 2 && args[1] == wanted && !isZombie(pid))
            found.append(id);
    }
    return found;
}

// A process whose command line has gone may still hold its sockets: it is
// gone only once its folder has, or it is a zombie, which holds nothing.
void killHelpViewers(const QString &helpFile)
{
    const QList<qint64> pids = helpViewerProcesses(helpFile);
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
    // One clock serves the whole list, so the 5 seconds are shared by all the processes and not
    // granted to each.
    QElapsedTimer waited;
    waited.start();
    for (const qint64 pid : pids) {
        const QString id = QString::number(pid);
        while (QFile::exists(QStringLiteral("/proc/") + id) && !isZombie(id) && waited.elapsed() < 5000)
            QTest::qWait(20);
    }
}

int settledHelpViewerCount(const QString &helpFile, int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer steady;
    steady.start();
    int seen = -1;
    while (waited.elapsed() < timeoutMs) {
        const int now = int(helpViewerProcesses(helpFile).size());
        // Any change, or any wrong count, restarts the 500 ms for which the right count must hold.
        // At the timeout the last number is returned, even if it hadn't been steady that long.
        if (now != seen || now != count)
            steady.restart();
        seen = now;
        if (now == count && steady.elapsed() >= 500)
            break;
        QTest::qWait(20); // the event loop runs, so the caller's requests go on
    }
    return seen;
}
