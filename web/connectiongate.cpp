#include "connectiongate.h"

#include <QTimer>

namespace {

const char *const ReceivedProperty = "tavrinRequestBytes";

} // namespace

ConnectionGate::ConnectionGate(int maxConnections, qint64 maxRequestBytes, int idleMs, QObject *parent)
    : QTcpServer(parent)
    , m_maxConnections(maxConnections)
    , m_maxRequestBytes(maxRequestBytes)
    , m_idleMs(idleMs)
{
}

int ConnectionGate::openConnections()
{
    // The HTTP server disconnects every signal of a socket it hands to the
    // WebSocket server, so a socket's end is read off the socket itself.
    m_sockets.removeIf([](const QPointer<QTcpSocket> &s) {
        return !s || s->state() == QAbstractSocket::UnconnectedState;
    });
    return int(m_sockets.size());
}

void ConnectionGate::answered(QTcpSocket *socket)
{
    socket->setProperty(ReceivedProperty, qint64(0));
}

void ConnectionGate::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (openConnections() >= m_maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_sockets.append(socket);
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleMs);
    // Connected before the HTTP server's own handler, so it sees every byte
    // first; the upgrade to a WebSocket cuts it off, and the WebSocket's
    // own limits take over from there.
    const QMetaObject::Connection http = connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
        idle->start();
        checkSize(socket);
    });
    // A connection that says nothing would hold its place for ever.
    connect(idle, &QTimer::timeout, socket, [socket, http] {
        if (http)
            socket->abort();
    });
    idle->start();
    addPendingConnection(socket);
}

void ConnectionGate::checkSize(QTcpSocket *socket)
{
    const qint64 received = socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(ReceivedProperty, received);
    if (received > m_maxRequestBytes)
        socket->abort();
}
