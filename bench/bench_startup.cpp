// Start-up and memory: starts the timer (firstpaint_form) and a minimal
// program that shows one label (firstpaint_label) in turn, and takes the time
// from starting each process to the moment it has painted its clock, and the
// steps on the way there. Then runs each once more with --memory-ticks for
// its resident memory after start-up, by kind of mapping, and after that many
// running ticks.

#include "benchutil.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ChildRun
{
    double paintedMs = -1;
    QMap<QString, double> figures;
    QMap<QString, double> stepsMs; // each step from the end of the one before
};

// The steps of a start-up, each ending at its mark: loading the program and
// its libraries up to main(), the application object, the window, and the
// first paint of the clock.
const char *const Steps[][2] = {{"load", "mark_main"}, {"app", "mark_app"}, {"window", "mark_window"}};

ChildRun runChild(const QString &dir, const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/firstpaint_") + program;
    const std::int64_t t0 = bench::monotonicNs();
    p.start(path, arguments);
    ChildRun run;
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return run;
    QMap<QByteArray, std::int64_t> marks;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "painted")
            run.paintedMs = double(parts[1].toLongLong() - t0) / 1e6;
        else if (parts[0].startsWith("mark_"))
            marks.insert(parts[0], parts[1].toLongLong());
        else
            run.figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    std::int64_t from = t0;
    for (const auto &step : Steps) {
        if (!marks.contains(step[1]))
            return run;
        run.stepsMs.insert(QString::fromLatin1(step[0]), double(marks.value(step[1]) - from) / 1e6);
        from = marks.value(step[1]);
    }
    if (run.paintedMs >= 0)
        run.stepsMs.insert(QStringLiteral("paint"), run.paintedMs - double(from - t0) / 1e6);
    return run;
}

int parent(int runs, int memoryTicks)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::copyAssets(dir.path()))
        return 1;
    QMap<QString, QVector<double>> times;
    for (int i = 0; i < runs; ++i) {
        for (const QString &mode : {QStringLiteral("form"), QStringLiteral("label")}) {
            const ChildRun run = runChild(dir.path(), mode, {});
            if (run.paintedMs < 0 || run.stepsMs.size() != 4)
                return 1;
            times[mode].append(run.paintedMs);
            for (auto it = run.stepsMs.cbegin(); it != run.stepsMs.cend(); ++it)
                times[mode + QLatin1Char('.') + it.key()].append(it.value());
        }
    }
    for (const QString &mode : {QStringLiteral("form"), QStringLiteral("label")}) {
        bench::report(QStringLiteral("startup.%1_ms").arg(mode), bench::median(times[mode]));
        for (const QString step : {"load", "app", "window", "paint"})
            bench::report(QStringLiteral("startup.%1.%2_ms").arg(mode, step), bench::median(times[mode + QLatin1Char('.') + step]));
        const QString prefix = QStringLiteral("memory.%1.").arg(mode);
        // A simulated day rings far faster than a real one; should the sound
        // library give way under that, the run is made once more and the
        // retry is reported next to the figures.
        int retries = 0;
        ChildRun run;
        for (; retries < 2; ++retries) {
            run = runChild(dir.path(), mode, {QStringLiteral("--memory-ticks"), QString::number(memoryTicks)});
            if (run.figures.contains(QStringLiteral("end_VmRSS")) && run.figures.contains(QStringLiteral("settled_VmRSS")))
                break;
            std::fprintf(stderr, "memory run of %s ended early\n", qPrintable(mode));
        }
        if (retries == 2)
            return 1;
        bench::report(prefix + QStringLiteral("retries"), retries);
        for (auto it = run.figures.cbegin(); it != run.figures.cend(); ++it)
            bench::report(prefix + it.key() + QStringLiteral("_kb"), it.value());
        bench::report(prefix + QStringLiteral("rss_growth_kb"),
                      run.figures.value(QStringLiteral("end_VmRSS")) - run.figures.value(QStringLiteral("settled_VmRSS")));
    }
    bench::report(QStringLiteral("memory.ticks"), memoryTicks);
    bench::report(QStringLiteral("startup.runs"), runs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"runs", "start-ups of each program", "n", "10"},
                     {"memory-ticks", "running ticks before the last memory reading", "n", "86400"}});
    args.process(app);
    return parent(std::max(1, args.value("runs").toInt()), std::max(1, args.value("memory-ticks").toInt()));
}
