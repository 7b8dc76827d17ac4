// A process with one link, for tests that need one of its own:
//   PORT USER PASSWORD WILL-TOPIC WILL-PAYLOAD: connects with a last will,
//     says "connected" on stdout once the broker took it, then waits to be
//     killed;
//   lookup HOST: starts a link to HOST while its name look-up hangs (the
//     test makes it hang), watches the event loop for 1.5 s, destroys the
//     link and says "gap=MS state=N destroyed=MS";
//   tls HOST PORT CAFILE: connects over TLS without a user and says
//     "state=N" once the link is Connected, Refused or TlsFailed, or after
//     5 s whatever it is then.

#include "loopwatch.h"
#include "mqttlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

static int lookUp(const QString &host)
{
    LinkOptions o;
    o.host = host;
    o.port = 1883;
    o.tls = false;
    auto link = std::make_unique<MqttLink>(o);
    link->start();
    const qint64 gap = longestGapWhileRunning(1500);
    const int state = int(link->status().state);
    QElapsedTimer clock;
    clock.start();
    link.reset();
    std::printf("gap=%lld state=%d destroyed=%lld\n", gap, state, clock.elapsed());
    std::fflush(stdout);
    return 0;
}

static int tryTls(const QStringList &args)
{
    LinkOptions o;
    o.host = args[2];
    o.port = quint16(args[3].toUInt());
    o.tls = true;
    o.caFile = args[4];
    MqttLink link(o);
    QObject::connect(&link, &MqttLink::statusChanged, [](const LinkStatus &s) {
        if (s.state == LinkState::Connected || s.state == LinkState::Refused || s.state == LinkState::TlsFailed) {
            std::printf("state=%d\n", int(s.state));
            std::fflush(stdout);
            QCoreApplication::quit();
        }
    });
    link.start();
    QTimer::singleShot(5000, [&link] {
        std::printf("state=%d\n", int(link.status().state));
        std::fflush(stdout);
        QCoreApplication::exit(1);
    });
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("lookup"))
        return lookUp(args[2]);
    if (args.size() == 5 && args[1] == QLatin1String("tls"))
        return tryTls(args);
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
