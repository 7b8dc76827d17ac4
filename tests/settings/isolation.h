#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Failures a test can only bring about around a process of its own: a user
// whom file permissions stop (setpriv, for root), a system call made to fail
// under strace. Both work as root in a chroot, such as a fresh Debian root
// made by debootstrap, where a mount namespace cannot be had (unshare -rm is
// refused a user namespace there, and unshare -m cannot make a root that is
// no mount point private). The test command sets TAVRIN_REQUIRE_ISOLATION=1
// and installs the tools, so there a missing one is a failure; elsewhere the
// test is skipped with the reason.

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

// Every call of the given system calls fails with error, in the process
// and every one it starts; only the calls on onlyPath, when one is given.
inline QStringList injecting(const char *calls, const char *error, const QString &onlyPath = QString())
{
    QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                        QStringLiteral("-e"),
                        QStringLiteral("inject=%1:error=%2").arg(QLatin1String(calls), QLatin1String(error))};
    if (!onlyPath.isEmpty())
        command << QStringLiteral("-P") << onlyPath;
    return command;
}

#ifdef SETTINGS_TOOL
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
#endif
