// A process with one link and a last will, for tests that kill it: it says
// "connected" on stdout once the broker took it, then waits to be killed.
// Arguments: port user password will-topic will-payload

#include "mqttlink.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    LinkOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = quint16(args[1].toUInt());
    o.tls = false;
    o.user = args[2];
    o.password = args[3].toUtf8();
    o.clientId = QStringLiteral("will-helper");
    o.willTopic = args[4];
    o.willPayload = args[5].toUtf8();
    MqttLink link(o);
    QObject::connect(&link, &MqttLink::statusChanged, [](const LinkStatus &s) {
        if (s.state == LinkState::Connected) {
            std::fputs("connected\n", stdout);
            std::fflush(stdout);
        }
    });
    link.start();
    return app.exec();
}
