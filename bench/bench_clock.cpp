// Timekeeping: records the monotonic time of every running tick of the real
// window's clock, or of a plain coarse QTimer for comparison, and reports
// drift, period error and whether the shown count ever skipped or repeated.

#include "benchutil.h"

#include "application.h"
#include "fonts.h"
#include "form1.h"

#include <cstdio>
#include <memory>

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
std::unique_ptr<QWidget> runForm(QVector<Tick> &ticks, int count)
{
    auto form = std::make_unique<Form1>();
    form->showMaximized();
    auto *timer1 = form->findChild<QTimer *>(QStringLiteral("Timer1"));
    auto *clock = form->findChild<QLabel *>(QStringLiteral("Label3"));
    Form1 *f = form.get();
    QObject::connect(timer1, &QTimer::timeout, f, [f, clock, &ticks, count] {
        if (f->state().sw != 1 || ticks.size() >= count)
            return;
        ticks.append({bench::monotonicNs(), clock->text()});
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
std::unique_ptr<QWidget> runCoarse(QVector<Tick> &ticks, int count)
{
    auto label = std::make_unique<QLabel>(QStringLiteral("00:00"));
    label->setFont(designFont(Face::Gothic, 48));
    label->show();
    auto *timer = new QTimer(label.get());
    QLabel *l = label.get();
    QObject::connect(timer, &QTimer::timeout, l, [l, &ticks, count] {
        const int n = int(ticks.size());
        const QString text = QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60);
        l->setText(text);
        ticks.append({bench::monotonicNs(), text});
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
                     {"csv", "file for the tick times", "file"}});
    args.process(app);
    const int count = std::max(2, args.value("seconds").toInt());

    QTemporaryDir dir;
    if (!dir.isValid() || !bench::copyAssets(dir.path())) {
        std::fprintf(stderr, "bench_clock: cannot prepare a start-up folder\n");
        return 1;
    }
    QDir::setCurrent(dir.path());

    QVector<Tick> ticks;
    const auto window = args.value("mode") == QLatin1String("coarse") ? runCoarse(ticks, count)
                                                                      : runForm(ticks, count);
    app.exec();
    if (ticks.size() < count)
        return 1;
    analyse(args.value("tag"), ticks);
    if (args.isSet("csv") && !writeCsv(args.value("csv"), ticks))
        return 1;
    return 0;
}
