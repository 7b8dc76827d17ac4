// The real window with its real timer and clock, watched from outside the
// process: presses Start in elapsed mode and prints what the window shows at
// every change, as "<wall clock ns> <Label3> <published clock text>", until
// --seconds seconds after the press. "started <ns>" is taken at the press and
// "tick <ns>" at the first tick after it, which draws 00:00.

#include "application.h"
#include "form1.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

long long wallNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

int secondsArgument(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            return std::atoi(argv[i + 1]);
    }
    return 10;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication();
    Form1 form;
    form.showMaximized();
    auto *clock = form.findChild<QLabel *>(QStringLiteral("Label3"));
    auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    // Connected after the window's own handler, so it runs after it.
    QObject::connect(timer1, &QTimer::timeout, &form, [&form, seen = false]() mutable {
        if (seen || form.state().sw != 1)
            return;
        seen = true;
        std::printf("tick %lld\n", wallNs());
        std::fflush(stdout);
    });
    QObject::connect(form.clockSource(), &ClockSource::changed, &form, [clock](const ClockFace &face) {
        std::printf("%lld %s %s\n", wallNs(), qPrintable(clock->text()), qPrintable(face.text));
        std::fflush(stdout);
    });
    const int seconds = secondsArgument(argc, argv);
    QTimer::singleShot(200, &form, [&form, seconds] {
        auto *countdown = form.findChild<QCheckBox *>(QStringLiteral("Check2"));
        if (countdown->isChecked())
            countdown->click();
        std::printf("started %lld\n", wallNs());
        std::fflush(stdout);
        form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    });
    return app.exec();
}
