// Start-up and memory. As a parent it starts itself as a child many times,
// once as the timer and once as a minimal program that shows one label, and
// takes the time from starting the process to the moment the child has
// painted its clock. With --memory-ticks the child also reports its resident
// memory after start-up and after that many running ticks.

#include "benchutil.h"

#include "fonts.h"
#include "form1.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Lets the watched clock paint its first frame, then says so once.
class FirstPaint : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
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

private:
    bool m_seen = false;
};

void printMemory(const char *when, const char *field)
{
    std::printf("%s_%s %ld\n", when, field, bench::statusKb(field));
    std::fflush(stdout);
}

// Runs `tick` `count` times from the event loop, so painting and whatever
// else the program does between ticks goes on as it would over the hours.
void runTicks(QObject *context, const std::function<void()> &tick, int count)
{
    auto *driver = new QTimer(context);
    auto done = std::make_shared<int>(0);
    QObject::connect(driver, &QTimer::timeout, context, [driver, tick, count, done] {
        tick();
        if (++*done < count)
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

int child(QApplication &app, const QString &mode, int memoryTicks)
{
    std::unique_ptr<QWidget> window;
    QWidget *clock = nullptr;
    std::function<void()> tick;
    if (mode == QLatin1String("form")) {
        auto form = std::make_unique<Form1>();
        clock = form->findChild<QWidget *>(QStringLiteral("Label3"));
        Form1 *f = form.get();
        tick = [f] { f->Timer1_Timer(); };
        window = std::move(form);
    } else {
        auto label = std::make_unique<QLabel>(QStringLiteral("00:00"));
        clock = label.get();
        int n = 0;
        QLabel *l = label.get();
        tick = [l, n]() mutable {
            ++n;
            l->setText(QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60));
        };
        window = std::move(label);
    }
    FirstPaint first;
    clock->installEventFilter(&first);
    QObject::connect(&first, &FirstPaint::painted, &app, [&] {
        if (memoryTicks <= 0) {
            // After the frame has reached the window, not before.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        if (auto *start = window->findChild<QPushButton *>(QStringLiteral("Command1")))
            QTest::mouseClick(start, Qt::LeftButton);
        runTicks(window.get(), tick, memoryTicks);
    });
    window->showMaximized();
    return app.exec();
}

struct ChildRun
{
    double paintedMs = -1;
    QMap<QString, double> figures;
};

ChildRun runChild(const QString &dir, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::int64_t t0 = bench::monotonicNs();
    p.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return run;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "painted")
            run.paintedMs = double(parts[1].toLongLong() - t0) / 1e6;
        else
            run.figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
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
            const ChildRun run = runChild(dir.path(), {QStringLiteral("--child"), mode});
            if (run.paintedMs < 0)
                return 1;
            times[mode].append(run.paintedMs);
        }
    }
    for (const QString &mode : {QStringLiteral("form"), QStringLiteral("label")}) {
        bench::report(QStringLiteral("startup.%1_ms").arg(mode), bench::median(times[mode]));
        const ChildRun run = runChild(dir.path(), {QStringLiteral("--child"), mode, QStringLiteral("--memory-ticks"),
                                                   QString::number(memoryTicks)});
        if (!run.figures.contains(QStringLiteral("end_VmRSS")))
            return 1;
        const QString prefix = QStringLiteral("memory.%1.").arg(mode);
        for (auto it = run.figures.cbegin(); it != run.figures.cend(); ++it)
            bench::report(prefix + it.key() + QStringLiteral("_kb"), it.value());
        bench::report(prefix + QStringLiteral("rss_growth_kb"),
                      run.figures.value(QStringLiteral("end_VmRSS")) - run.figures.value(QStringLiteral("start_VmRSS")));
    }
    bench::report(QStringLiteral("memory.ticks"), memoryTicks);
    bench::report(QStringLiteral("startup.runs"), runs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutions();

    QCommandLineParser args;
    args.addOptions({{"child", "run as the measured program: form or label", "mode"},
                     {"runs", "start-ups of each program", "n", "10"},
                     {"memory-ticks", "running ticks before the last memory reading", "n", "86400"}});
    args.process(app);
    const int memoryTicks = args.value("memory-ticks").toInt();
    if (args.isSet("child"))
        return child(app, args.value("child"), args.isSet("memory-ticks") ? memoryTicks : 0);
    return parent(std::max(1, args.value("runs").toInt()), memoryTicks);
}

#include "bench_startup.moc"
