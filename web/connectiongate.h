#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The listening socket in front of the HTTP server. It turns away
// connections beyond a fixed number, closes one whose request grows past a
// fixed size before it is answered, and one that stays silent for a while
// before it has become a WebSocket, so a stranger on the network can make
// the program hold neither many sockets nor much memory.
class ConnectionGate : public QTcpServer
{
    Q_OBJECT

public:
    ConnectionGate(int maxConnections, qint64 maxRequestBytes, int idleMs, QObject *parent = nullptr);

    int openConnections();
    // A request on this socket has been answered; the next one starts afresh.
    static void answered(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void checkSize(QTcpSocket *socket);

    int m_maxConnections;
    qint64 m_maxRequestBytes;
    int m_idleMs;
    QList<QPointer<QTcpSocket>> m_sockets;
};
