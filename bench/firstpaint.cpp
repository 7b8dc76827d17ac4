/*
 * Drives a program up to the first paint of its clock and prints timestamps and memory figures on
 * standard output. A filter on the clock widget catches that paint and emits a signal, upon which
 * the program quits, runs a long series of ticks for its memory, or stays open for a set time.
 * Each line is a name and a number separated by one space, flushed as it is written, which is the
 * form the start-up benchmark splits and reads.
 */
#include "firstpaint.h"

#include "benchutil.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QWidget>

// The filter delivers the paint itself by calling event(), so it returns true to keep Qt from
// painting a second time. The flag is set and the filter removed first, so only one paint is ever
// reported. The signal comes after the time is printed, so work done in its slots is not in the
// figure.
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

// What a mapping of the process is, by its path in /proc/self/smaps.
const char *kindOf(const QByteArray &path)
{
    static const char *const sound[] = {"libpulse", "libsndfile", "libFLAC", "libvorbis", "libopus",
                                        "libmpg123", "libmp3lame", "libogg", "libasyncns"};
    // The order of the tests matters: Qt and sound libraries also have .so in their paths and
    // would otherwise be counted as libs.
    if (path.contains("libQt6"))
        return "qt";
    for (const char *lib : sound) {
        if (path.contains(lib))
            return "sound";
    }
    if (path.contains(".so"))
        return "libs";
    if (path.endsWith(".ttf") || path.endsWith(".otf") || path.endsWith(".ttc") || path.contains("fontconfig"))
        return "fonts";
    // Anonymous mappings have no path and are counted with the heap and the stack.
    if (path.isEmpty() || path.startsWith("[heap]") || path.startsWith("[stack]"))
        return "heap";
    return "other";
}

// Resident memory by kind of mapping: "<when>_rss_<kind> <kB>".
void printResidentByKind(const char *when)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    // Every kind starts at zero, so each is printed even when nothing is mapped for it.
    QMap<QByteArray, long> kb{{"qt", 0}, {"sound", 0}, {"libs", 0}, {"fonts", 0}, {"heap", 0}, {"other", 0}};
    QByteArray kind = "other";
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // A mapping opens with a line whose first field is an address range such as
        // 7f12a000-7f12b000, with the path, if any, as the sixth field. The kind found there holds
        // for the Rss line that follows, until the next range.
        if (f.size() >= 5 && f[0].contains('-') && !f[0].endsWith(':'))
            kind = kindOf(f.size() >= 6 ? f[5] : QByteArray());
        else if (f.size() >= 2 && f[0] == "Rss:")
            kb[kind] += f[1].toLong();
    }
    for (auto it = kb.cbegin(); it != kb.cend(); ++it)
        std::printf("%s_rss_%s %ld\n", when, it.key().constData(), it.value());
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
    // Shared, because the lambda may be copied and all copies must advance one count.
    auto done = std::make_shared<int>(0);
    QObject::connect(driver, &QTimer::timeout, context, [driver, tick, count, done] {
        tick();
        ++*done;
        // Reached before the end whenever count is positive. With 86400 ticks asked for, this
        // prints at tick 3600 and the end figures at tick 90000, so the growth covers exactly the
        // ticks asked for.
        if (*done == SettlingTicks)
            printMemory("settled", "VmRSS");
        if (*done < SettlingTicks + count)
            return;
        driver->stop();
        printMemory("end", "VmRSS");
        printMemory("end", "VmHWM");
        QCoreApplication::quit();
    });
    // The figures come before the first tick, and the totals before the breakdown, whose reading
    // of smaps takes memory itself.
    printMemory("start", "VmHWM");
    printMemory("start", "VmRSS");
    printResidentByKind("start");
    driver->start(0);
}

} // namespace

// The filter is installed before the window is shown, or the first paint could be missed. It lives
// on the stack, which holds because exec() returns only when the program quits.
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

// The hold is counted from the first paint, not from the start of the process. An empty
// everySecond is allowed and leaves the window idle.
int holdAfterFirstPaint(QWidget *window, QWidget *clock, const std::function<void()> &everySecond, int seconds)
{
    FirstPaint first;
    clock->installEventFilter(&first);
    QObject::connect(&first, &FirstPaint::painted, window, [window, everySecond, seconds] {
        if (everySecond) {
            auto *timer = new QTimer(window);
            // The default coarse timer may be off by 5 percent, 50 ms in a second.
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, window, everySecond);
            timer->start(1000);
        }
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    });
    window->showMaximized();
    return QCoreApplication::exec();
}

// The first match wins. A missing name, a name with no value after it and a value that is not a
// number all give 0.
int intArgument(int argc, char *argv[], const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return 0;
}

// Unlike intArgument() this also looks at the last argument, since a flag needs no value.
bool hasArgument(int argc, char *argv[], const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// The monotonic clock is common to all processes of the machine, so the parent can subtract its
// own start time from this one.
void printMark(const char *name)
{
    std::printf("mark_%s %lld\n", name, static_cast<long long>(bench::monotonicNs()));
    std::fflush(stdout);
}

// Without the option this is 0, which makes runToFirstPaint() quit after the first frame.
int memoryTicksArgument(int argc, char *argv[])
{
    return intArgument(argc, argv, "--memory-ticks");
}
