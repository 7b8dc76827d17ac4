#include "connectiongate.h"

namespace {

const char *const ReceivedProperty = "tavrinRequestBytes";

} // namespace

ConnectionGate::ConnectionGate(int maxConnections, qint64 maxRequestBytes, QObject *parent)
    : QTcpServer(parent)
    , m_maxConnections(maxConnections)
    , m_maxRequestBytes(maxRequestBytes)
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
    // Connected before the HTTP server's own handler, so it sees every byte
    // first; the upgrade to a WebSocket cuts it off, and the WebSocket's
    // own limits take over from there.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { checkSize(socket); });
    addPendingConnection(socket);
}

void ConnectionGate::checkSize(QTcpSocket *socket)
{
    const qint64 received = socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(ReceivedProperty, received);
    if (received > m_maxRequestBytes)
        socket->abort();
}
