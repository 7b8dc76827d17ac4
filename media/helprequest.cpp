#include "helpprocess.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace {

// A viewer that is running answers at once. One that has not answered by then
// is stopped or hung (its socket still takes connections); a new viewer is
// started instead, which takes the name over from it.
constexpr int AnswerLimitMs = 2000;

} // namespace

// A running viewer of this file comes forward and answers with one byte.
void askHelpViewer(const QString &helpFile, Language language, QObject *context,
                   const std::function<void(bool answered)> &done)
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
    QTimer::singleShot(AnswerLimitMs, request, finish);
    request->connectToServer(helpViewerServerName(helpFile, language));
}
