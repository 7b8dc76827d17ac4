// The timer as app/main.cpp starts it (the window and what the room adds
// around it: keys, menu, speaker screen control, talk log, the browser
// view's switch), timed to the first paint of its clock.

#include "firstpaint.h"

#include "application.h"
#include "conferenceroom.h"
#include "form1.h"
#include "roommenu.h"
#include "webswitch.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

int main(int argc, char *argv[])
{
    printMark("main");
    QApplication app(argc, argv);
    prepareApplication();
    printMark("app");
    const QString startDirectory = QDir::currentPath();
    Form1 form;
    ConferenceRoom room(&form, startDirectory);
    WebSwitch web(&form, startDirectory);
    web.addMenuEntries(room.menu()->menu());
    printMark("window");
    auto *start = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    // Held at Ready, or running (--run): the window's own timer ticks.
    if (const int hold = intArgument(argc, argv, "--hold")) {
        if (hasArgument(argc, argv, "--run"))
            QTimer::singleShot(0, start, &QPushButton::click);
        return holdAfterFirstPaint(&form, form.findChild<QWidget *>(QStringLiteral("Label3")), {}, hold);
    }
    return runToFirstPaint(&form, form.findChild<QWidget *>(QStringLiteral("Label3")),
                           [&form, start, started = false]() mutable {
                               if (!started) {
                                   start->click();
                                   started = true;
                               }
                               form.Timer1_Timer();
                           },
                           memoryTicksArgument(argc, argv));
}
