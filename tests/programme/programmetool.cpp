// Reads or saves one programme file in a process of its own, so that a test
// can run it as a user whom file permissions stop.
//   programme_tool read FILE   prints ok or failed, then the message
//   programme_tool save FILE   saves a programme of one talk; prints ok or
//                              failed, then the reason
#include "programmefile.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

namespace {

void print(const QStringList &lines)
{
    std::fputs(lines.join(QLatin1Char('\n')).append(QLatin1Char('\n')).toUtf8().constData(), stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("read")) {
        const ProgrammeFileRead read = readProgrammeFile(args[2]);
        print({read.ok() ? QStringLiteral("ok") : QStringLiteral("failed"), read.error});
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("save")) {
        Programme programme;
        Talk talk;
        talk.title = QStringLiteral("講演");
        talk.talkMinutes = 12;
        programme.talks.append(talk);
        const ProgrammeSave saved = saveProgrammeCsv(args[2], programme);
        print({saved.ok ? QStringLiteral("ok") : QStringLiteral("failed"), saved.reason});
        return 0;
    }
    std::fputs("usage: programme_tool read FILE | save FILE\n", stderr);
    return 2;
}
