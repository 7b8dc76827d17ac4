#include "application.h"
#include "conferenceroom.h"
#include "form1.h"
#include "helpprocess.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The command line is read for one private option only: the program starts
// itself with it to show the help (see helpprocess.h). Anything else is
// ignored, as the timer takes no options.
QString helpViewerFile(int argc, char *argv[])
{
    if (argc != 2 || qstrncmp(argv[1], HelpViewerOption, qstrlen(HelpViewerOption)) != 0)
        return QString();
    return QFile::decodeName(argv[1] + qstrlen(HelpViewerOption));
}

} // namespace

int main(int argc, char *argv[])
{
    const QString helpFile = helpViewerFile(argc, argv);
    QApplication app(argc, argv);
    prepareApplication();
    if (!helpFile.isEmpty())
        return runHelpViewer(helpFile);
    const QString startDirectory = QDir::currentPath();
    Form1 form;
    ConferenceRoom room(&form, startDirectory);
    room.showWindow();
    return app.exec();
}
