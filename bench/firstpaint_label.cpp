// The baseline for start-up and memory: a Qt Widgets program that shows one
// label, linked against Qt Widgets alone.

#include "firstpaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    printMark("main");
    QApplication app(argc, argv);
    printMark("app");
    QLabel label(QStringLiteral("00:00"));
    printMark("window");
    int n = 0;
    const auto tick = [&label, &n] {
        ++n;
        label.setText(QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60));
    };
    if (const int hold = intArgument(argc, argv, "--hold"))
        return holdAfterFirstPaint(&label, &label, tick, hold);
    return runToFirstPaint(&label, &label, tick, memoryTicksArgument(argc, argv));
}
