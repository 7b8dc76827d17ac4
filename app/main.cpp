#include "application.h"
#include "conferenceroom.h"
#include "form1.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication();
    const QString startDirectory = QDir::currentPath();
    Form1 form;
    ConferenceRoom room(&form, startDirectory);
    room.showWindow();
    return app.exec();
}
