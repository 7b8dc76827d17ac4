#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// Small helpers shared by the benchmark programs: clocks, statistics, the
// process's memory figures and a private start-up folder for the timer.
namespace bench {

std::int64_t monotonicNs();
std::int64_t threadCpuNs();

// Percentile by nearest rank, p in [0, 100]; 0 for no values.
double percentile(QVector<double> values, double p);
double median(const QVector<double> &values);

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), or -1.
long statusKb(const char *field);

// Copies the default bells and the help file into `dir`, as the timer's
// start-up folder holds them.
bool copyAssets(const QString &dir);

// One figure on standard output as "value <key> <number>", which run.sh
// collects for the report.
void report(const QString &key, double value);

} // namespace bench
