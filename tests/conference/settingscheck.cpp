// Reads a conference settings file as the timer does and says what it
// found: the fields, one per line, and every problem of the file, of its use
// for the role and of its password file. Exits 0 only when there is none.
//   conference_settings_check room|overview FILE
#include "conferencesettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 3 || (args[1] != QLatin1String("room") && args[1] != QLatin1String("overview"))) {
        out << "usage: conference_settings_check room|overview FILE\n";
        return 2;
    }
    const ConferenceRole role = args[1] == QLatin1String("room") ? ConferenceRole::Room : ConferenceRole::Overview;
    const ConferenceSettingsLoad load = readConferenceSettings(args[2]);
    const ConferenceSettings &s = load.settings;
    out << "present=" << (load.present ? "true" : "false") << "\nhost=" << s.host << "\nport=" << s.port
        << "\ntls=" << (s.tls ? "true" : "false") << "\ncafile=" << s.caFile << "\nuser=" << s.user
        << "\npasswordfile=" << s.passwordFile << "\nid=" << s.conference << "\nroom=" << s.room
        << "\nplain=" << (s.plainAllowed ? "true" : "false") << "\n";
    QStringList problems;
    if (!load.present)
        problems << QStringLiteral("no [conference] group");
    if (!load.problem.isEmpty())
        problems << load.problem;
    if (const QString why = whyNotUsable(s, role); !why.isEmpty())
        problems << why;
    if (!s.passwordFile.isEmpty()) {
        const PasswordRead password = readPasswordFile(s.passwordFile);
        if (!password.problem.isEmpty())
            problems << password.problem;
    }
    for (const QString &problem : problems)
        out << "problem=" << problem << "\n";
    return problems.isEmpty() ? 0 : 1;
}
