#include "helpprocess.h"

#include "helpviewer.h"
#include "helpwatchdog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString userName()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// Takes the server name, unless a live viewer holds it: that one is asked to
// come forward and false is returned. Viewers starting at the same moment
// take turns through a lock file, so only one of them stays. A name that
// cannot be taken leaves the viewer working, only without being found again.
bool takeServerName(QLocalServer &server, const QString &name)
{
    QLockFile turn(name + QStringLiteral(".lock"));
    turn.tryLock(3000);
    QLocalSocket other;
    other.connectToServer(name);
    if (other.waitForConnected(1000) && (other.bytesAvailable() > 0 || other.waitForReadyRead(2000)))
        return false;
    // Left by a viewer that was killed or is ending, or nothing at all.
    QLocalServer::removeServer(name);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(name);
    return true;
}

void bringForward(HelpViewer &viewer, const QString &helpFile)
{
    viewer.showFile(helpFile);
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
}

} // namespace

QString helpViewerServerName(const QString &helpFile)
{
    const QByteArray key = (userName() + QLatin1Char('\n') + QFileInfo(helpFile).absoluteFilePath()).toUtf8();
    const QString name = QStringLiteral("tavrin-help-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_UNIX
    // In the user's own runtime folder, where no one else can put a socket
    // of that name first.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        return QDir(folder).filePath(name);
#endif
    return name;
}

int runHelpViewer(const QString &helpFile)
{
    QLocalServer server;
    if (!takeServerName(server, helpViewerServerName(helpFile)))
        return 0;
    HelpViewer viewer;
    HelpWatchdog watchdog;
    viewer.setPagesThatTookTooLong(HelpWatchdog::pagesThatTookTooLong());
    QObject::connect(&viewer, &HelpViewer::pageStarting, &watchdog, &HelpWatchdog::setPage);
    QObject::connect(&server, &QLocalServer::newConnection, &viewer, [&] {
        // A connection is the whole request; nothing is read from it. The
        // answer says that the viewer has come forward.
        bringForward(viewer, helpFile);
        while (QLocalSocket *request = server.nextPendingConnection()) {
            QObject::connect(request, &QLocalSocket::disconnected, request, &QObject::deleteLater);
            request->write("1");
            request->disconnectFromServer();
        }
    });
    bringForward(viewer, helpFile);
    return QApplication::exec();
}
