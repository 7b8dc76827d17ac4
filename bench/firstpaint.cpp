#include "firstpaint.h"

#include "benchutil.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_seen)
        return false;
    m_seen = true;
    watched->removeEventFilter(this);
    watched->event(event); // the frame itself, before the time is taken
    std::printf("painted %lld\n", static_cast<long long>(bench::monotonicNs()));
    std::fflush(stdout);
    emit painted();
    return true;
}

namespace {

void printMemory(const char *when, const char *field)
{
    std::printf("%s_%s %ld\n", when, field, bench::statusKb(field));
    std::fflush(stdout);
}

// The first simulated hour is not counted as growth: the event loop and
// the first run through every caption settle in it, ticks or not.
constexpr int SettlingTicks = 3600;

// Ticks from the event loop, so painting and whatever else the program does
// between ticks goes on as it would over the hours.
void runTicks(QObject *context, const std::function<void()> &tick, int count)
{
    auto *driver = new QTimer(context);
    auto done = std::make_shared<int>(0);
    QObject::connect(driver, &QTimer::timeout, context, [driver, tick, count, done] {
        tick();
        ++*done;
        if (*done == SettlingTicks)
            printMemory("settled", "VmRSS");
        if (*done < SettlingTicks + count)
            return;
        driver->stop();
        printMemory("end", "VmRSS");
        printMemory("end", "VmHWM");
        QCoreApplication::quit();
    });
    printMemory("start", "VmHWM");
    printMemory("start", "VmRSS");
    driver->start(0);
}

} // namespace

int runToFirstPaint(QWidget *window, QWidget *clock, const std::function<void()> &tick, int memoryTicks)
{
    FirstPaint first;
    clock->installEventFilter(&first);
    QObject::connect(&first, &FirstPaint::painted, window, [window, tick, memoryTicks] {
        if (memoryTicks > 0)
            runTicks(window, tick, memoryTicks);
        else // after the frame has reached the window, not before
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    window->showMaximized();
    return QCoreApplication::exec();
}

int memoryTicksArgument(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-ticks") == 0)
            return std::atoi(argv[i + 1]);
    }
    return 0;
}
