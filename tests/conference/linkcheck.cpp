// Connects to the broker with a conference settings file as a room or the
// overview does, through the program's own link, and optionally publishes
// one retained message; says what happened. The port is given, since a
// test's broker listens on a free one.
//   conference_link_check room|overview FILE PORT [TOPIC PAYLOAD]
// Prints "connected" and then "refused=N" (publications the broker
// refused); exits 0 once connected, 1 when not within 5 s, 2 on bad use,
// 3 when the file is refused before connecting.
#include "conferencesettings.h"
#include "mqttlink.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    bool portOk = false;
    const uint port = args.size() > 3 ? args[3].toUInt(&portOk) : 0;
    if ((args.size() != 4 && args.size() != 6) || !portOk || port == 0 || port > 65535
        || (args[1] != QLatin1String("room") && args[1] != QLatin1String("overview"))) {
        out << "usage: conference_link_check room|overview FILE PORT [TOPIC PAYLOAD]\n";
        return 2;
    }
    const ConferenceRole role = args[1] == QLatin1String("room") ? ConferenceRole::Room : ConferenceRole::Overview;
    const ConferenceSettingsLoad load = readConferenceSettings(args[2]);
    const ConferenceSettings &s = load.settings;
    QString problem = load.present ? load.problem : QStringLiteral("no [conference] group");
    if (problem.isEmpty())
        problem = whyNotUsable(s, role);
    PasswordRead password;
    if (problem.isEmpty() && !s.passwordFile.isEmpty()) {
        password = readPasswordFile(s.passwordFile);
        problem = password.problem;
    }
    if (!problem.isEmpty()) {
        out << "problem=" << problem << "\n";
        return 3;
    }

    LinkOptions options;
    options.host = s.host;
    options.port = quint16(port);
    options.tls = s.tls;
    options.caFile = s.caFile;
    options.user = s.user;
    options.password = password.password;
    options.clientId = QStringLiteral("link-check-%1").arg(::getpid());
    MqttLink link(options);
    bool connected = false;
    QObject::connect(&link, &MqttLink::statusChanged, &app, [&](const LinkStatus &status) {
        if (status.state == LinkState::Connected && !connected) {
            connected = true;
            out << "connected\n" << Qt::flush;
            if (args.size() == 6)
                link.publish(args[4], args[5].toUtf8(), true);
            // Time for the broker's answer to the publication.
            QTimer::singleShot(1000, &app, [&] { app.quit(); });
        } else if (status.state == LinkState::Refused || status.state == LinkState::TlsFailed) {
            out << "status=" << status.detail << "\n";
            app.quit();
        }
    });
    QTimer::singleShot(5000, &app, [&] { app.quit(); });
    link.start();
    app.exec();
    if (!connected) {
        out << "not connected: " << link.status().detail << "\n";
        return 1;
    }
    out << "refused=" << link.refusedPublications() << "\n";
    link.stop();
    return 0;
}
