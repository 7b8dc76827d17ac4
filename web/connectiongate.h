#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The listening socket in front of the HTTP server. It turns away
// connections beyond a fixed number in all and a smaller one from any one
// address, closes one whose request grows past a fixed size before it is
// answered, and one that has not finished its request a while after it
// began (however slowly it trickles in), unless it has become a WebSocket.
// So a stranger on the network can make the program hold neither many
// sockets nor much memory, and cannot take the places of the others.
class ConnectionGate : public QTcpServer
{
    Q_OBJECT

public:
    struct Limits
    {
        int connections;
        int connectionsPerAddress;
        qint64 requestBytes;
        int requestMs;
    };

    explicit ConnectionGate(const Limits &limits, QObject *parent = nullptr);

    int openConnections();
    // The connection a WebSocket page came in on, by its far end; null when
    // it has gone.
    QTcpSocket *connectionFrom(const QHostAddress &peer, quint16 port);
    // A request on this socket has been answered; the next one starts afresh.
    static void answered(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QHostAddress from;
    };

    int connectionsFrom(const QHostAddress &from) const;
    void checkSize(QTcpSocket *socket);

    Limits m_limits;
    QList<Connection> m_connections;
};
