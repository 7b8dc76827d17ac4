#pragma once

#include <QFile>
#include <QTcpServer>
#include <QTextStream>

// A loopback port that nothing listens on at the moment of asking.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The options file as a user would write it, binding to loopback only.
inline void writeWebOptions(const QString &path, bool enabled, quint16 port)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream(&f) << "[web]\nenabled=" << (enabled ? "true" : "false") << "\nport=" << port
                    << "\naddress=127.0.0.1\n";
}
