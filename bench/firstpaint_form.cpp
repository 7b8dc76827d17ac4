// The timer as app/main.cpp starts it, timed to the first paint of its clock.

#include "firstpaint.h"

#include "application.h"
#include "form1.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char *argv[])
{
    printMark("main");
    QApplication app(argc, argv);
    prepareApplication();
    printMark("app");
    Form1 form;
    printMark("window");
    auto *start = form.findChild<QPushButton *>(QStringLiteral("Command1"));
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
