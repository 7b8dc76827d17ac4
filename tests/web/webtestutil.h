#pragma once

#include "plugins.h"
#include "webpart.h"
#include "websharing.h"
#include "webswitch.h"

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

// The browser view linked in: the window's switch takes it from here
// instead of loading its plug-in.
inline void provideWebSharing()
{
    plugins::provide(WebPluginName, WebPluginEntry, reinterpret_cast<QFunctionPointer>(&openWebSharing));
}

// The view behind a switch, once it has been loaded.
inline WebSharing *sharingOf(const WebSwitch &web)
{
    return dynamic_cast<WebSharing *>(web.part());
}
