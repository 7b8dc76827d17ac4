// Runs one load or save in a process of its own, so that a test can run it as
// another user, under a limit of the file size or with system calls made to
// fail under strace (a full disk, a rename or flush that fails).
//   settings_tool load DIR        prints status, line, reason
//   settings_tool save DIR [keep] saves the start-up values; prints ok, failed
//                                 or backup-impossible, then reason, backup
//   settings_tool option DIR KEY VALUE
//                                 writes one choice to the options file; prints
//                                 ok or failed, then reason
#include "options.h"
#include "settingsfile.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

namespace {

void print(const QStringList &lines)
{
    std::fputs(lines.join(QLatin1Char('\n')).append(QLatin1Char('\n')).toUtf8().constData(), stdout);
}

int load(const QString &directory)
{
    TimerState state;
    const LoadResult result = LoadSettings(state, directory);
    print({QString::number(int(result.status)), QString::number(result.error.line), result.error.reason});
    return 0;
}

int save(const QString &directory, bool keep)
{
    TimerState state;
    setStartupValues(state);
    const SaveResult result = SaveSettings(state, TextEncoding::ShiftJis, keep, directory);
    const QString outcome = result.ok ? QStringLiteral("ok")
        : result.backupImpossible   ? QStringLiteral("backup-impossible")
                                    : QStringLiteral("failed");
    print({outcome, result.reason, result.backupPath});
    return 0;
}

int option(const QString &directory, const QString &key, const QString &value)
{
    const OptionWrite written = OptionsFile(directory).write(key, value);
    print({written.ok ? QStringLiteral("ok") : QStringLiteral("failed"), written.reason, QString()});
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("load"))
        return load(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("save"))
        return save(args[2], args.size() > 3 && args[3] == QLatin1String("keep"));
    if (args.size() == 5 && args[1] == QLatin1String("option"))
        return option(args[2], args[3], args[4]);
    std::fputs("usage: settings_tool load DIR | save DIR [keep] | option DIR KEY VALUE\n", stderr);
    return 2;
}
