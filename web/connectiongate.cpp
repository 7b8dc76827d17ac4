#include "connectiongate.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const char *const ReceivedProperty = "tavrinRequestBytes";
const QString DeadlineName = QStringLiteral("tavrinRequestDeadline");

} // namespace

ConnectionGate::ConnectionGate(const Limits &limits, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
{
}

int ConnectionGate::openConnections()
{
    // The HTTP server disconnects every signal of a socket it hands to the
    // WebSocket server, so a socket's end is read off the socket itself.
    m_connections.removeIf([](const Connection &c) {
        return !c.socket || c.socket->state() == QAbstractSocket::UnconnectedState;
    });
    return int(m_connections.size());
}

int ConnectionGate::connectionsFrom(const QHostAddress &from) const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [&from](const Connection &c) { return c.from == from; }));
}

QTcpSocket *ConnectionGate::connectionFrom(const QHostAddress &peer, quint16 port)
{
    openConnections();
    for (const Connection &c : std::as_const(m_connections)) {
        if (c.from == peer && c.socket->peerPort() == port)
            return c.socket;
    }
    return nullptr;
}

void ConnectionGate::answered(QTcpSocket *socket)
{
    socket->setProperty(ReceivedProperty, qint64(0));
    if (auto *deadline = socket->findChild<QTimer *>(DeadlineName, Qt::FindDirectChildrenOnly))
        deadline->start();
}

void ConnectionGate::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    const QHostAddress from = socket->peerAddress();
    if (openConnections() >= m_limits.connections || connectionsFrom(from) >= m_limits.connectionsPerAddress) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_connections.append({socket, from});
    // Runs from the connection's start, and again from each answer, until
    // the next request is complete; what arrives in between does not put it
    // back, or a request sent a line at a time would hold its place for ever.
    auto *deadline = new QTimer(socket);
    deadline->setObjectName(DeadlineName);
    deadline->setSingleShot(true);
    deadline->setInterval(m_limits.requestMs);
    // Connected before the HTTP server's own handler, so it sees every byte
    // first; the upgrade to a WebSocket cuts it off, and the WebSocket's
    // own limits take over from there.
    const QMetaObject::Connection http = connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        checkSize(socket);
    });
    connect(deadline, &QTimer::timeout, socket, [socket, http] {
        if (http)
            socket->abort();
    });
    deadline->start();
    addPendingConnection(socket);
}

void ConnectionGate::checkSize(QTcpSocket *socket)
{
    const qint64 received = socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(ReceivedProperty, received);
    if (received > m_limits.requestBytes)
        socket->abort();
}
