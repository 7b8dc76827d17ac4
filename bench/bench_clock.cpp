// Timekeeping: records the monotonic time of every running tick of the real
// window's clock, or of a plain coarse QTimer for comparison, and reports
// drift, period error and whether the shown count ever skipped or repeated.
// With --stall-ms the event loop is blocked once, after --stall-after ticks,
// and the report is how far the shown count is from the time since the
// first tick, before and after the stall.

#include "benchutil.h"

#include "application.h"
#include "fonts.h"
#include "form1.h"

#include <cstdio>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Tick
{
    std::int64_t ns;
    QString text;
};

int secondsShown(const QString &text)
{
    return text.left(2).toInt() * 60 + text.mid(3, 2).toInt();
}

int countFaults(const QVector<Tick> &ticks)
{
    int faults = ticks.isEmpty() || secondsShown(ticks.first().text) != 0 ? 1 : 0;
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        if (secondsShown(ticks[i].text) != (secondsShown(ticks[i - 1].text) + 1) % 3600)
            ++faults;
    }
    return faults;
}

// Drift as the slope of tick time over tick number, so one late tick at
// either end does not count as drift: (slope - 1 s) over the whole run.
double trendMs(const QVector<Tick> &ticks)
{
    const double n = double(ticks.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const double x = double(i);
        const double y = double(ticks[i].ns - ticks.first().ns) / 1e6;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return (slope - 1000.0) * (n - 1);
}

void analyse(const QString &tag, const QVector<Tick> &ticks)
{
    QVector<double> errors;
    QVector<double> magnitudes;
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        const double e = double(ticks[i].ns - ticks[i - 1].ns) / 1e6 - 1000.0;
        errors.append(e);
        magnitudes.append(std::abs(e));
    }
    const double span = double(ticks.last().ns - ticks.first().ns) / 1e6;
    bench::report(tag + QStringLiteral(".ticks"), double(ticks.size()));
    bench::report(tag + QStringLiteral(".drift_ms"), span - 1000.0 * double(ticks.size() - 1));
    bench::report(tag + QStringLiteral(".trend_ms"), trendMs(ticks));
    bench::report(tag + QStringLiteral(".p50_ms"), bench::percentile(magnitudes, 50));
    bench::report(tag + QStringLiteral(".p99_ms"), bench::percentile(magnitudes, 99));
    bench::report(tag + QStringLiteral(".max_ms"), bench::percentile(magnitudes, 100));
    bench::report(tag + QStringLiteral(".max_late_ms"), *std::max_element(errors.begin(), errors.end()));
    bench::report(tag + QStringLiteral(".count_faults"), countFaults(ticks));
}

// Where the shown count stands against the time since the first tick, which
// drew 00:00: (time - 1 s per second shown), in ms, at each tick.
QVector<double> countDrift(const QVector<Tick> &ticks)
{
    QVector<double> drift;
    for (const Tick &t : ticks)
        drift.append(double(t.ns - ticks.first().ns) / 1e6 - 1000.0 * secondsShown(t.text));
    return drift;
}

void analyseStall(const QString &tag, const QVector<Tick> &ticks, int stallAfter)
{
    const QVector<double> drift = countDrift(ticks);
    auto largest = [&drift](qsizetype from, qsizetype to) {
        double m = 0;
        for (qsizetype i = from; i < to; ++i)
            m = std::max(m, std::abs(drift[i]));
        return m;
    };
    // The tick after the stall is the first one recorded after stallAfter.
    const qsizetype next = stallAfter;
    bench::report(tag + QStringLiteral(".ticks"), double(ticks.size()));
    bench::report(tag + QStringLiteral(".stall_after"), double(stallAfter));
    bench::report(tag + QStringLiteral(".max_drift_before_ms"), largest(0, next));
    bench::report(tag + QStringLiteral(".next_drift_ms"), drift[next]);
    bench::report(tag + QStringLiteral(".max_drift_after_ms"), largest(next, drift.size()));
    bench::report(tag + QStringLiteral(".seconds_behind_after"),
                  std::floor(*std::max_element(drift.begin() + next, drift.end()) / 1000.0));
    bench::report(tag + QStringLiteral(".stall_step_s"),
                  secondsShown(ticks[next].text) - secondsShown(ticks[next - 1].text));
    int faults = 0;
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        if (i != next && secondsShown(ticks[i].text) != secondsShown(ticks[i - 1].text) + 1)
            ++faults;
    }
    bench::report(tag + QStringLiteral(".count_faults"), faults);
}

// Blocks the event loop for `ms`, `offsetMs` after the tick that calls it:
// a slow disk or a swap storm, as the window meets it.
void stall(QObject *context, int offsetMs, int ms)
{
    QTimer::singleShot(offsetMs, Qt::PreciseTimer, context, [ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
}

struct Stall
{
    int after = 0; // ticks recorded before it; 0 for none
    int offsetMs = 0;
    int ms = 0;
};

bool writeCsv(const QString &path, const QVector<Tick> &ticks)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write("index,ns,period_error_ms,text\n");
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const double e = i ? double(ticks[i].ns - ticks[i - 1].ns) / 1e6 - 1000.0 : 0.0;
        out.write(QStringLiteral("%1,%2,%3,%4\n").arg(i).arg(ticks[i].ns).arg(e, 0, 'f', 4)
                      .arg(ticks[i].text).toUtf8());
    }
    return true;
}

// The timer as the program runs it: start-up in its own folder, Start
// pressed, and every tick seen after the window's own handler has run.
std::unique_ptr<QWidget> runForm(QVector<Tick> &ticks, int count, Stall pause)
{
    auto form = std::make_unique<Form1>();
    form->showMaximized();
    auto *timer1 = form->findChild<QTimer *>(QStringLiteral("Timer1"));
    auto *clock = form->findChild<QLabel *>(QStringLiteral("Label3"));
    Form1 *f = form.get();
    QObject::connect(timer1, &QTimer::timeout, f, [f, clock, &ticks, count, pause] {
        if (f->state().sw != 1 || ticks.size() >= count)
            return;
        ticks.append({bench::monotonicNs(), clock->text()});
        if (ticks.size() == pause.after)
            stall(f, pause.offsetMs, pause.ms);
        if (ticks.size() == count)
            QCoreApplication::quit();
    });
    // Elapsed display, so the shown count can be checked second by second.
    auto *countdown = form->findChild<QCheckBox *>(QStringLiteral("Check2"));
    auto *start = form->findChild<QPushButton *>(QStringLiteral("Command1"));
    QTimer::singleShot(0, start, [countdown, start] {
        if (countdown->isChecked())
            QTest::mouseClick(countdown, Qt::LeftButton);
        QTest::mouseClick(start, Qt::LeftButton);
    });
    return form;
}

// The same loop on a default QTimer: a label that counts once a second.
std::unique_ptr<QWidget> runCoarse(QVector<Tick> &ticks, int count, Stall pause)
{
    auto label = std::make_unique<QLabel>(QStringLiteral("00:00"));
    label->setFont(designFont(Face::Gothic, 48));
    label->show();
    auto *timer = new QTimer(label.get());
    QLabel *l = label.get();
    QObject::connect(timer, &QTimer::timeout, l, [l, &ticks, count, pause] {
        const int n = int(ticks.size());
        const QString text = QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60);
        l->setText(text);
        ticks.append({bench::monotonicNs(), text});
        if (ticks.size() == pause.after)
            stall(l, pause.offsetMs, pause.ms);
        if (ticks.size() == count)
            QCoreApplication::quit();
    });
    timer->start(1000);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication();

    QCommandLineParser args;
    args.addOptions({{"mode", "form or coarse", "mode", "form"},
                     {"seconds", "running ticks to record", "n", "20"},
                     {"tag", "prefix of the reported figures", "tag", "clock"},
                     {"csv", "file for the tick times", "file"},
                     {"stall-ms", "block the event loop this long once", "ms", "0"},
                     {"stall-after", "running ticks before the stall", "n", "5"},
                     {"stall-offset-ms", "from that tick to the stall", "ms", "0"}});
    args.process(app);
    const int count = std::max(2, args.value("seconds").toInt());
    Stall pause;
    if (args.value("stall-ms").toInt() > 0)
        pause = {std::clamp(args.value("stall-after").toInt(), 1, count - 1),
                 std::max(0, args.value("stall-offset-ms").toInt()), args.value("stall-ms").toInt()};

    QTemporaryDir dir;
    if (!dir.isValid() || !bench::copyAssets(dir.path())) {
        std::fprintf(stderr, "bench_clock: cannot prepare a start-up folder\n");
        return 1;
    }
    QDir::setCurrent(dir.path());

    QVector<Tick> ticks;
    const auto window = args.value("mode") == QLatin1String("coarse") ? runCoarse(ticks, count, pause)
                                                                      : runForm(ticks, count, pause);
    app.exec();
    if (ticks.size() < count)
        return 1;
    if (pause.after > 0)
        analyseStall(args.value("tag"), ticks, pause.after);
    else
        analyse(args.value("tag"), ticks);
    if (args.isSet("csv") && !writeCsv(args.value("csv"), ticks))
        return 1;
    return 0;
}
