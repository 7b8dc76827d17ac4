#include "helpprocess.h"

#include <QLocalSocket>

#include <memory>

// A running viewer of this file comes forward and answers with one byte.
void askHelpViewer(const QString &helpFile, QObject *context, const std::function<void(bool answered)> &done)
{
    auto *request = new QLocalSocket(context);
    auto finished = std::make_shared<bool>(false);
    auto finish = [request, done, finished] {
        if (*finished)
            return;
        *finished = true;
        const bool answered = request->bytesAvailable() > 0;
        request->deleteLater();
        done(answered);
    };
    QObject::connect(request, &QLocalSocket::readyRead, context, finish);
    QObject::connect(request, &QLocalSocket::disconnected, context, finish);
    QObject::connect(request, &QLocalSocket::errorOccurred, context, finish);
    request->connectToServer(helpViewerServerName(helpFile));
}
