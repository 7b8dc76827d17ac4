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

// Chosen again at every request: an English help put beside the Japanese
// one while the viewer is open shows at the next press.
void bringForward(HelpViewer &viewer, const QString &helpFile, Language language)
{
    const HelpChoice choice = helpFileFor(helpFile, language);
    viewer.setNote(choice.note);
    viewer.showFile(choice.file);
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
}

} // namespace

QString helpViewerServerName(const QString &helpFile, Language language)
{
    QString key = userName() + QLatin1Char('\n') + QFileInfo(helpFile).absoluteFilePath();
    // A viewer in the other language is another one: its window speaks that one.
    if (language != Language::Japanese)
        key += QLatin1Char('\n') + languageCode(language);
    const QString name = QStringLiteral("tavrin-help-")
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_UNIX
    // In the user's own runtime folder, where no one else can put a socket
    // of that name first.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        return QDir(folder).filePath(name);
#endif
    return name;
}

QString englishHelpFile(const QString &helpFile)
{
    const QFileInfo info(helpFile);
    const QString suffix = info.suffix();
    const QString name = info.completeBaseName() + QStringLiteral("-en")
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return info.dir().filePath(name);
}

HelpChoice helpFileFor(const QString &helpFile, Language language)
{
    if (language == Language::Japanese)
        return {helpFile, QString()};
    const QString english = englishHelpFile(helpFile);
    if (QFileInfo(english).isFile())
        return {english, QString()};
    return {helpFile, QCoreApplication::translate("HelpViewer", "英語のヘルプ「%1」がこのフォルダーにないため、"
                                                                "日本語のヘルプを表示しています。")
                          .arg(QFileInfo(english).fileName())};
}

int runHelpViewer(const QString &helpFile, Language language)
{
    QLocalServer server;
    if (!takeServerName(server, helpViewerServerName(helpFile, language)))
        return 0;
    HelpViewer viewer;
    HelpWatchdog watchdog;
    viewer.setPagesThatTookTooLong(HelpWatchdog::pagesThatTookTooLong());
    QObject::connect(&viewer, &HelpViewer::pageStarting, &watchdog, &HelpWatchdog::setPage);
    QObject::connect(&server, &QLocalServer::newConnection, &viewer, [&] {
        // A connection is the whole request; nothing is read from it. The
        // answer says that the viewer has come forward.
        bringForward(viewer, helpFile, language);
        while (QLocalSocket *request = server.nextPendingConnection()) {
            QObject::connect(request, &QLocalSocket::disconnected, request, &QObject::deleteLater);
            request->write("1");
            request->disconnectFromServer();
        }
    });
    bringForward(viewer, helpFile, language);
    return QApplication::exec();
}
