#include "application.h"
#include "commandline.h"
#include "conferenceroom.h"
#include "form1.h"
#include "helpprocess.h"
#include "roommenu.h"
#include "websharing.h"

#include <QApplication>
#include <QDir>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tavrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
    const Launch launch = parseCommandLine(argumentsOf(argc, argv));
    QApplication app(argc, argv);
    prepareApplication();
    if (!launch.helpFile.isEmpty())
        return runHelpViewer(launch.helpFile);
    const QString startDirectory = QDir::currentPath();
    Form1 form;
    ConferenceRoom room(&form, startDirectory);
    WebSharing web(&form, startDirectory);
    web.addMenuEntries(room.menu()->menu());
    room.showWindow();
    web.startAtLaunch(launch.serve);
    return app.exec();
}
