#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Failures a test can only bring about around a process of its own: a full
// or busy file system in a mount namespace, a user that file permissions
// stop, a system call made to fail under strace. The test command sets
// TAVRIN_REQUIRE_ISOLATION=1 and installs the tools, so there a missing one
// is a failure; elsewhere the test is skipped with the reason.

inline bool isolationRequired()
{
    return qEnvironmentVariableIntValue("TAVRIN_REQUIRE_ISOLATION") == 1;
}

#define TAVRIN_NEED(available, why)                                                            \
    do {                                                                                       \
        if (!(available)) {                                                                    \
            if (isolationRequired())                                                           \
                QFAIL(why " (TAVRIN_REQUIRE_ISOLATION is set)");                               \
            QSKIP(why);                                                                        \
        }                                                                                      \
    } while (false)

// A mount namespace in which the caller may mount. A user namespace gives an
// ordinary user that right, but the kernel refuses one to a process in a
// chroot (a build root, a container made by debootstrap), where root needs
// none: root takes a mount namespace alone.
inline QStringList mountNamespace()
{
    return {QStringLiteral("unshare"), geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm")};
}

inline bool namespacesAvailable()
{
    QStringList command = mountNamespace();
    return QProcess::execute(command.takeFirst(), command << QStringLiteral("true")) == 0;
}

inline bool canTrace()
{
    return QProcess::execute(QStringLiteral("strace"), {QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                        QStringLiteral("true")}) == 0;
}

inline bool protectedHardLinks()
{
    QFile setting(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
    return setting.open(QIODevice::ReadOnly) && setting.readAll().trimmed() == "1";
}

inline bool canDropPrivileges()
{
    return geteuid() != 0 || !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// As root, file permissions stop nothing, so the tool runs as "nobody".
inline QStringList asUnprivileged()
{
    if (geteuid() != 0)
        return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups")};
}

// Every system call that flushes a file to disk fails.
inline QStringList withFailingFlush()
{
    return {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            QStringLiteral("-e"), QStringLiteral("inject=fsync,fdatasync:error=EIO")};
}

// Runs script with sh, as $0 = sh, $1 = work directory, $2 = copy-out
// directory, $3 = settings_tool, behind the given command prefix. Returns the
// lines the tool printed.
inline QStringList runIsolated(const QStringList &prefix, const QString &script, const QString &work,
                               const QString &out)
{
    QStringList command = prefix;
    command << QStringLiteral("sh") << QStringLiteral("-c") << script << QStringLiteral("sh") << work << out
            << QStringLiteral(SETTINGS_TOOL);
    QProcess process;
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning("isolated run failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}
