/*
 * Reads the system clocks and the process's own status, reduces samples to a median or percentile,
 * and prints each figure as a line that is flushed at once. The statistics sort copies, so a
 * caller's samples keep their order.
 */
#include "benchutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <QDir>
#include <QFile>

namespace bench {

namespace {

std::int64_t readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

std::int64_t monotonicNs()
{
    return readClock(CLOCK_MONOTONIC);
}

std::int64_t threadCpuNs()
{
    return readClock(CLOCK_THREAD_CPUTIME_ID);
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // With 10 values and p = 90 the rank is 9, so index 8. For p = 0 the rank is 0 and the clamp
    // gives the smallest value.
    const auto rank = qsizetype(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

double median(const QVector<double> &values)
{
    if (values.isEmpty())
        return 0;
    QVector<double> v = values;
    std::sort(v.begin(), v.end());
    const qsizetype mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool copyAssets(const QString &dir)
{
    const QDir assets(QStringLiteral(TAVRIN_ASSETS_DIR));
    for (const char *name : {"Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav", "Tavrin.HLP"}) {
        const QString file = QString::fromLatin1(name);
        // QFile::copy() does not overwrite, so a folder that already holds one of these files
        // makes this fail.
        if (!QFile::copy(assets.filePath(file), QDir(dir).filePath(file)))
            return false;
    }
    return true;
}

void report(const QString &key, double value)
{
    std::printf("value %s %.6g\n", qPrintable(key), value);
    std::fflush(stdout);
}

} // namespace bench
