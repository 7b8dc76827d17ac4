// Turns the figures collected by run.sh into RESULTS.md, each figure beside
// its target and its baseline, and draws the tick period error of the four
// timekeeping runs into a PNG. Exits non-zero when a figure is missing, so
// the short run can tell that every measurement ran; targets only decide the
// verdict column.

#include "benchutil.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QThread>

namespace {

using Values = QMap<QString, double>;

// Reads values.txt into a map from key to number, which the table and the texts below it look up.
// If the file cannot be opened the map stays empty; table() then lists the figures it looked for
// as missing and main() exits with 1.
Values readValues(const QString &path)
{
    Values values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // A line counts only when it is exactly "value KEY NUMBER" with single spaces: "value
    // paint.ticks 500" gives paint.ticks = 500, while a doubled space or a fourth word makes
    // another number of parts and the line is passed over. Other output can therefore stand in the
    // same file.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "value")
            values.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
    }
    return values;
}

// Takes the CPU's name from the first "model name" line of /proc/cpuinfo, which has one such line
// per logical core on x86. Where the file or that line is absent, as on some other architectures,
// the report says "unknown" and goes on.
QString cpuModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            // The name is what follows the first colon, with the blanks round it trimmed.
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown");
}

// One line of the result table. The target text is only printed and the met function alone decides
// the verdict, so a changed limit has to be changed in both.
struct Row
{
    QString figure;
    // Looked up in the values read from the file, and also what --only is matched against, so the
    // part before the first dot groups the figures that are reported together.
    QString key;
    // Empty for a figure without a baseline: its baseline and ratio cells then show a dash and
    // nothing is reported missing for it. The same baseline may serve several rows.
    QString baselineKey;
    // Printed after the measured number and after the baseline, so both must be recorded in this
    // unit.
    QString unit;
    QString target;
    // Left empty for a figure that is reported without a goal; table() tests for that before
    // calling it, as calling an empty std::function throws.
    std::function<bool(double measured, double baseline)> met;
};

// Builds the table's rows in the order they are printed. Adding a figure here also makes it
// compulsory: from then on a run whose values lack its key, or its baseline's, ends with a
// non-zero exit unless --only leaves the row out.
QVector<Row> rows()
{
    // Each of these makers returns a check that holds its limit by value, so it stays valid after
    // rows() has returned. This one judges the magnitude: with a limit of 2, a drift of -3 ms
    // misses just as +3 ms does. A missing figure reaches the checks as NaN, for which these
    // comparisons are false, so it reads as missed and not as met.
    const auto within = [](double limit) { return [limit](double m, double) { return std::abs(m) <= limit; }; };
    // The limit itself misses: with below(30), 29.9 is met and 30 is not.
    const auto below = [](double limit) { return [limit](double m, double) { return m < limit; }; };
    // The baseline must be above zero before it divides, so a zero or absent baseline gives a miss
    // and not a division by zero. With a limit of 1.2, 150 against 120 is 1.25 and misses, while
    // 132 against 120 is 1.1 and is met.
    const auto ratio = [](double limit) { return [limit](double m, double b) { return b > 0 && m / b <= limit; }; };
    // For counts and growth, where a negative number, such as memory given back, also meets the
    // goal.
    const auto none = [](double m, double) { return m <= 0; };
    QVector<Row> r{
        {"Drift over the run, idle", "clock.idle.drift_ms", "coarse.idle.drift_ms", "ms", "within ±2 ms", within(2)},
        {"Drift from the trend of all ticks, idle", "clock.idle.trend_ms", "coarse.idle.trend_ms", "ms", "", {}},
        {"Period error p50, idle", "clock.idle.p50_ms", "coarse.idle.p50_ms", "ms", "", {}},
        {"Period error p99, idle", "clock.idle.p99_ms", "coarse.idle.p99_ms", "ms", "< 2 ms", below(2)},
        {"Period error max, idle", "clock.idle.max_ms", "coarse.idle.max_ms", "ms", "", {}},
        {"Skipped or repeated seconds, idle", "clock.idle.count_faults", "coarse.idle.count_faults", "", "0", none},
        {"Drift over the run, loaded", "clock.loaded.drift_ms", "coarse.loaded.drift_ms", "ms", "within ±5 ms", within(5)},
        {"Drift from the trend of all ticks, loaded", "clock.loaded.trend_ms", "coarse.loaded.trend_ms", "ms", "", {}},
        {"Period error p50, loaded", "clock.loaded.p50_ms", "coarse.loaded.p50_ms", "ms", "", {}},
        {"Period error p99, loaded", "clock.loaded.p99_ms", "coarse.loaded.p99_ms", "ms", "", {}},
        {"Latest period, loaded", "clock.loaded.max_late_ms", "coarse.loaded.max_late_ms", "ms late", "≤ 20 ms late", [](double m, double) { return m <= 20; }},
        {"Skipped or repeated seconds, loaded", "clock.loaded.count_faults", "coarse.loaded.count_faults", "", "0", none},
        {"Drift at the tick after a 5 s stall", "clock.stall.next_drift_ms", "coarse.stall.next_drift_ms", "ms", "within ±2 ms", within(2)},
        {"Largest drift after a 5 s stall", "clock.stall.max_drift_after_ms", "coarse.stall.max_drift_after_ms", "ms", "", {}},
        {"Seconds drawn by the tick after a 5 s stall", "clock.stall.stall_step_s", "coarse.stall.stall_step_s", "s", "5", [](double m, double) { return m == 5; }},
        {"Skipped or repeated seconds around a 5 s stall", "clock.stall.count_faults", "coarse.stall.count_faults", "", "0", none},
        {"Drift after a 5 s stall begun 300 ms after a tick", "clock.stall300.next_drift_ms", "coarse.stall300.next_drift_ms", "ms", "", {}},
        {"Whole seconds behind after that stall", "clock.stall300.seconds_behind_after", "coarse.stall300.seconds_behind_after", "s", "0", none},
        {"Tick + repaint at 632×407", "paint.form_us.632", "paint.plain_us.632", "µs", "≤ 1.2× baseline", ratio(1.2)},
        {"Tick + repaint at 1920×1080", "paint.form_us.1920", "paint.plain_us.1920", "µs", "≤ 1.2× baseline", ratio(1.2)},
        {"Tick + repaint at 3840×2160", "paint.form_us.3840", "paint.plain_us.3840", "µs", "≤ 1.2× baseline and < 3000 µs",
         [](double m, double b) { return b > 0 && m / b <= 1.2 && m < 3000; }},
        {"Tick + repaint with the speaker screen, both 1920×1080", "paint.speaker_us.1920", "paint.alone_us.1920", "µs",
         "≤ 2× the window alone and < 16700 µs", [](double m, double b) { return b > 0 && m / b <= 2 && m < 16700; }},
        {"Tick + repaint with a programme and its strip shown at 632×407", "paint.strip_us.632", "paint.nostrip_us.632",
         "µs", "≤ 1.1× the window without", ratio(1.1)},
        {"Tick + repaint with a programme and its strip shown at 1920×1080", "paint.strip_us.1920",
         "paint.nostrip_us.1920", "µs", "≤ 1.1× the window without", ratio(1.1)},
        {"Resize layout at 3840×2160", "layout.form_us.3840", "layout.plain_us.3840", "µs", "< 5000 µs", below(5000)},
        {"Start-up to the first painted clock", "startup.form_ms", "startup.label_ms", "ms", "≤ 1.4× baseline", ratio(1.4)},
        {"Start-up: loading the program and its libraries", "startup.form.load_ms", "startup.label.load_ms", "ms", "", {}},
        {"Start-up: QApplication and the application's set-up", "startup.form.app_ms", "startup.label.app_ms", "ms", "", {}},
        {"Start-up: building the window", "startup.form.window_ms", "startup.label.window_ms", "ms", "", {}},
        {"Start-up: showing it up to the painted clock", "startup.form.paint_ms", "startup.label.paint_ms", "ms", "", {}},
        {"Peak resident memory after start-up", "memory.form.start_VmHWM_kb", "memory.label.start_VmHWM_kb", "kB", "≤ 1.3× baseline", ratio(1.3)},
        {"Resident after start-up: Qt libraries", "memory.form.start_rss_qt_kb", "memory.label.start_rss_qt_kb", "kB", "", {}},
        {"Resident after start-up: PulseAudio and codec libraries", "memory.form.start_rss_sound_kb", "memory.label.start_rss_sound_kb", "kB", "", {}},
        {"Resident after start-up: other libraries", "memory.form.start_rss_libs_kb", "memory.label.start_rss_libs_kb", "kB", "", {}},
        {"Resident after start-up: font files and caches", "memory.form.start_rss_fonts_kb", "memory.label.start_rss_fonts_kb", "kB", "", {}},
        {"Resident after start-up: heap and anonymous", "memory.form.start_rss_heap_kb", "memory.label.start_rss_heap_kb", "kB", "", {}},
        {"Peak resident memory after the ticks", "memory.form.end_VmHWM_kb", "memory.label.end_VmHWM_kb", "kB", "≤ 1.5× baseline", ratio(1.5)},
        {"Resident memory growth over the ticks", "memory.form.rss_growth_kb", "memory.label.rss_growth_kb", "kB", "no growth", none},
        {"Ring to first sound at the sink (median)", "bells.mmcontrol_ms", "bells.plain_ms", "ms", "< 30 ms", below(30)},
        {"Resident memory growth over 100 000 rings", "bells.storm.mmcontrol_growth_kb", "bells.storm.silent_growth_kb", "kB", "≤ 8 kB (2 pages) after a first 100 000",
         [](double m, double) { return m <= 8; }},
        {"Whole process CPU at Ready, sound server included", "cost.ready.total_cpu_ms_s", "cost.label.total_cpu_ms_s", "ms/s", "≤ 1.2× baseline", ratio(1.2)},
        {"Whole process CPU at Ready, the program's threads", "cost.ready.cpu_ms_s", "cost.label.cpu_ms_s", "ms/s", "", {}},
        {"Sound server CPU at Ready", "cost.ready.server_cpu_ms_s", "cost.label.server_cpu_ms_s", "ms/s", "", {}},
        {"Wake-ups at Ready, sound server included", "cost.ready.total_wakeups_s", "cost.label.total_wakeups_s", "/s", "≤ 2 more than baseline",
         [](double m, double b) { return m <= b + 2; }},
        {"Whole process CPU running between rings, sound server included", "cost.running.total_cpu_ms_s", "cost.label.total_cpu_ms_s", "ms/s", "≤ 1.2× baseline", ratio(1.2)},
        {"Wake-ups running between rings, sound server included", "cost.running.total_wakeups_s", "cost.label.total_wakeups_s", "/s", "≤ 2 more than baseline",
         [](double m, double b) { return m <= b + 2; }},
        {"Resident memory with the bells plug-in loaded, at Ready", "cost.ready.VmRSS_kb", "cost.label.VmRSS_kb", "kB", "", {}},
        {"Peak resident memory with the bells plug-in loaded, running", "cost.running.VmHWM_kb", "cost.label.VmHWM_kb", "kB", "", {}},
        {"Browser view: cost added to a tick, 1 page", "web.tick_us.1", "web.tick_us.0", "µs", "", {}},
        {"Browser view: cost added to a tick, 10 pages", "web.tick_us.10", "web.tick_us.0", "µs", "", {}},
        {"Browser view: cost added to a tick, 100 pages", "web.tick_us.100", "web.tick_us.0", "µs", "< 1000 µs", below(1000)},
        {"Tick to page update in headless Chromium (median)", "web.page_ms", "web.client_ms", "ms", "< 50 ms", below(50)},
        {"Opening a 2000-talk programme CSV (median)", "programme.csv2000.load_ms", "programme.csv2000.read_ms", "ms", "< 100 ms", below(100)},
        {"Opening it the first time in a process", "programme.csv2000.first_load_ms", "programme.csv2000.read_ms", "ms", "", {}},
        {"Peak memory added by opening it (baseline: the file's size)", "programme.csv2000.peak_kb", "programme.csv2000.file_kb", "kB", "", {}},
        {"Reading a 5 MB schedule XML (median; baseline: Qt's XML reader alone)", "schedule.read_ms", "schedule.tokens_only_ms", "ms", "", {}},
        {"Peak memory added by reading it (baseline: the file's size)", "schedule.peak_rise_kb", "schedule.file_kb", "kB", "", {}},
    };
    // The conference link, at each size of the scale bench; the goals are
    // set at 200 rooms.
    for (int n : {50, 200, 1000}) {
        // Every row added in this pass starts its key with this, for example "conference.200.", so
        // --only can pick all sizes with "conference" or one with the longer prefix.
        const QString k = QStringLiteral("conference.%1.").arg(n);
        const QString at = QStringLiteral(", %1 rooms").arg(n);
        // Opens the goal of two rows, the overview's CPU and the median delay, at 200 rooms; at 50
        // and 1000 they get an empty check and so no verdict. The limit on the room's cost per
        // tick does not depend on it and is judged at each size.
        const bool goal = n == 200;
        // The empty checks in the choices below are spelt out as std::function because both sides
        // of ?: need a common type, and a lambda converts to std::function but not to a bare {}.
        r += {
            {"Conference overview CPU" + at, k + "overview_cpu_pct", "", "% of a core", goal ? "< 5 %" : "",
             goal ? below(5) : std::function<bool(double, double)>()},
            {"Conference overview resident memory" + at, k + "overview_rss_kb", "", "kB", "", {}},
            {"Conference overview peak resident memory" + at, k + "overview_hwm_kb", "", "kB", "", {}},
            {"Room's tick to its tile on the overview (median)" + at, k + "delay_ms", "", "ms", goal ? "< 100 ms" : "",
             goal ? below(100) : std::function<bool(double, double)>()},
            {"Room's tick to its tile on the overview (p99)" + at, k + "delay_p99_ms", "", "ms", "", {}},
            {"Room's cost per tick in its publisher's slot (median)" + at, k + "room_slot_us", k + "empty_slot_us",
             "µs", "< 50 µs", below(50)},
            {"Room's cost per tick in its publisher's slot (p99)" + at, k + "room_slot_p99_us", k + "empty_slot_us",
             "µs", "", {}},
            {"Room's thread CPU per tick in its publisher's slot (median)" + at, k + "room_slot_cpu_us", "", "µs", "",
             {}},
            {"Rooms' process CPU per room and tick, every thread" + at, k + "room_process_us", "", "µs", "", {}},
        };
    }
    return r;
}

// Drops the decimals once they no longer matter: 1234.5 is printed without any, 7.5 as "7.50". The
// magnitude decides, so -250 is shortened too. A missing figure arrives as NaN, fails the
// comparison and is printed as "nan".
QString number(double v)
{
    return std::abs(v) >= 100 ? QString::number(v, 'f', 0) : QString::number(v, 'f', 2);
}

// Writes one Markdown line per row and, on the way, appends to missing the keys that have no
// usable number. It does not stop at such a key, so the report shows the whole table with the gaps
// visible in it. With judge false the checks are not called at all.
QString table(const Values &v, bool judge, const QString &only, QStringList &missing)
{
    QString md = QStringLiteral("| Figure | Measured | Target | Baseline | Ratio | Verdict |\n"
                                "|---|---:|---|---:|---:|---|\n");
    for (const Row &row : rows()) {
        // Without --only the prefix is empty and every key begins with it. A row left out here is
        // not looked for either, which lets a run that measured only one group succeed.
        if (!row.key.startsWith(only))
            continue;
        // The baseline is required just as the figure is. One shared by several rows is appended
        // once for each of them, so it can be named more than once in the final message.
        for (const QString &key : {row.key, row.baselineKey}) {
            // A NaN or infinite number in the file counts as missing too, since neither a ratio
            // nor a verdict could be drawn from it.
            if (!key.isEmpty() && (!v.contains(key) || !std::isfinite(v.value(key))))
                missing.append(key);
        }
        // NaN instead of the map's usual default of 0, because a 0 would look measured and would
        // meet goals such as "no growth" or "< 30 ms".
        const double m = v.value(row.key, NAN);
        const double b = v.value(row.baselineKey, NAN);
        // A dash where the division has no finite result: no baseline, a figure that is missing,
        // or a baseline of 0, as when two counts of faults are both 0.
        const QString ratio = std::isfinite(m / b) && b != 0 ? QString::number(m / b, 'f', 2) : QStringLiteral("–");
        // The order matters: a row without a check keeps an empty cell even in a short run, then a
        // short run marks the rest as not judged, and only a full run calls the check. So 1.1
        // against a limit of 1.2 is "met" in full mode and "(not judged)" in short mode.
        const QString verdict = !row.met ? QString() : !judge ? QStringLiteral("(not judged)")
            : row.met(m, b) ? QStringLiteral("met") : QStringLiteral("**missed**");
        const QString baseline = row.baselineKey.isEmpty() ? QStringLiteral("–") : number(b) + u' ' + row.unit;
        // All seven texts go in by a single arg() call, which replaces the markers at once, so a
        // percent sign inside a unit or target is not taken for a marker by a later step.
        md += QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 |\n")
                  .arg(row.figure, number(m), row.unit, row.target.isEmpty() ? QStringLiteral("–") : row.target,
                       baseline, ratio, verdict);
    }
    return md;
}

// Describes the machine and the run at the head of the report, so that figures from two reports
// can be compared with their conditions in view.
QString machine(const Values &v, const QString &mode)
{
    // The arg() calls fill the lowest markers still open: the date and CPU take %1 and %2, the
    // core count %3, the five strings %4 to %8 and the elapsed time %9. The Qt version appears
    // twice because the library loaded at run time can differ from the headers the program was
    // built with. An absent run.elapsed_s prints as 0 and is not reported missing, as only the
    // keys in rows() are checked.
    return QStringLiteral("- Date: %1\n- CPU: %2, %3 logical cores\n- Kernel: %4 %5\n- Qt: %6 (built against %7)\n"
                          "- Run: %8 mode, %9 s in all\n")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")), cpuModel())
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::kernelType(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR), mode)
        .arg(v.value(QStringLiteral("run.elapsed_s")));
}

// Declared ahead because conditions() ends with this text, while main() also uses it alone for a
// conference-only report.
QString conferenceConditions(const Values &v);

// Explains how the figures were taken, with the counts filled in from the same values as the
// table. A count that is absent prints as 0 here and does not fail the run.
QString conditions(const Values &v)
{
    // Markers are filled by number and not by place: each arg() call replaces every occurrence of
    // the lowest one left. So %9, which stands before %2 in the text, gets the ninth call's value,
    // and both uses of %4 get the fourth's. Two digits are read as one marker, so %10 is not %1
    // followed by a zero. A new arg() must be put at the position of its number. Each of the
    // literals joined below has its own arg() calls and so counts from %1 again.
    return QStringLiteral(
               "How each figure was taken: the timekeeping runs record %1 running ticks of the real window on Qt's "
               "offscreen platform (Start pressed, each tick timed on CLOCK_MONOTONIC after the window's own "
               "handler); the baseline is a label counting on a default (coarse) QTimer in a second process at "
               "the same time. \"Loaded\" runs with one busy loop per logical core at normal priority. Period error "
               "is the distance of each tick-to-tick period from 1000 ms (p50/p99/max of its magnitude; \"latest\" "
               "is the largest positive one). Drift is the last tick minus the first minus (N-1) s; the drift "
               "from the trend is the least-squares slope of tick time over tick number, less 1 s, times N-1, "
               "which one late tick at either end cannot move. "
               "Stall runs block the event loop once for 5 s, right after the %9th running tick or 300 ms after it, "
               "and take at each tick the time since the first running tick less 1 s per second shown (the "
               "baseline counts its ticks, as a tick-counting clock does); after a stall Qt's timer is next due a "
               "second after the late tick, so a stall that does not end on a tick's phase moves every later tick "
               "by its remainder, which the count, changing only at ticks, keeps as drift below one second. "
               "Tick cost is thread CPU time of Timer1_Timer and of the frame the event loop then paints through "
               "the window's backing store (the clock, and the banner marked for repaint), median of %2 ticks, "
               "against a plain QLabel window in IPAGothic at W/4 points with the same text, interleaved; the "
               "layout is a resize of the shown window to a size not seen before. With the speaker screen: a second "
               "window at 1920×1080 with the speaker screen beside it at the same size, both repainted (the clock, "
               "and the banner marked for repaint, in each), against the window alone, ticks interleaved. "
               "Start-up is from starting the process to the "
               "end of the first paint of the clock label, median of %3 starts each, against a program that "
               "links only Qt Widgets and shows one QLabel, with the steps on the way (to main(), QApplication and "
               "the application's set-up, the window, the first paint) from marks each program prints. Memory is read from /proc/self/status after start-up, after a first simulated hour of running "
               "ticks in which the process settles, and after %4 further running ticks driven from the event loop; "
               "the growth is over those %4 ticks; the resident memory after start-up is also summed by kind of mapping "
               "from /proc/self/smaps. Bells: %5 rings of a 0.1 s tone through a bell channel, then as many "
               "of a plain QSoundEffect played again, timed to the first sample of magnitude ≥ 300 on the monitor of "
               "the PulseAudio null sink \"bells\" (%6 and %7 of the rings heard); then %8 rings as fast as the channel "
               "takes them, the event loop running every 500, with the growth of VmRSS from the 1000th ring to the "
               "last, against as many rings of a channel whose file is missing. Browser view: thread CPU time "
               "of publishing one face to the web service and writing it to every connected page, until nothing is "
               "left queued, median of %10 ticks, with 1, 10 and 100 pages reading on 127.0.0.1 from a thread of "
               "their own, against the service with no page; the time from the window's tick to the new clock text "
               "in a page in headless Chromium (the page notes the change with a MutationObserver, both on the "
               "machine's wall clock), against the same tick to a plain WebSocket client in the program.\n")
        .arg(v.value(QStringLiteral("clock.idle.ticks")))
        .arg(v.value(QStringLiteral("paint.ticks"), 0) > 0 ? v.value(QStringLiteral("paint.ticks")) : 0)
        .arg(v.value(QStringLiteral("startup.runs")))
        .arg(v.value(QStringLiteral("memory.ticks")))
        .arg(v.value(QStringLiteral("bells.rings")))
        .arg(v.value(QStringLiteral("bells.mmcontrol_heard")))
        .arg(v.value(QStringLiteral("bells.plain_heard")))
        .arg(v.value(QStringLiteral("bells.storm.rings")))
        .arg(v.value(QStringLiteral("clock.stall.stall_after")))
        .arg(v.value(QStringLiteral("web.ticks")))
        + QStringLiteral(
              "Whole process: the timer (with the default bells beside it, so that the bells plug-in loads and "
              "connects) at Ready and running, and the one-label program ticking once a second, each alone on the "
              "offscreen platform, %1 s after start for %2 s: CPU time and times put on a CPU (wake-ups) summed over "
              "all threads from /proc/PID/task/*/schedstat, and the same of the PulseAudio server; memory from "
              "/proc/PID/status at the end.\n")
              .arg(v.value(QStringLiteral("cost.settle_s")))
              .arg(v.value(QStringLiteral("cost.measure_s")))
        + QStringLiteral(
              "Programme files: readProgrammeFile on a generated file, each case in a process of its own (a CSV of "
              "%1 talks, %2 kB, with quoted titles, line breaks in some and three speakers each), median of %3 "
              "loads, against reading the same file through readRegularFile and decoding it as UTF-8 once; the "
              "first load is also given alone; the memory is VmHWM after the first load less VmHWM before it.\n")
              .arg(v.value(QStringLiteral("programme.csv2000.talks")))
              .arg(v.value(QStringLiteral("programme.csv2000.file_kb")), 0, 'f', 0)
              .arg(v.value(QStringLiteral("programme.runs")))
        + QStringLiteral(
              "Schedule XML: readScheduleXml on a generated schedule of %1 events (%2 kB), median of %3 reads, "
              "against Qt's QXmlStreamReader walking the same bytes token by token; the memory is VmHWM after the "
              "reads less VmHWM before them.\n")
              .arg(v.value(QStringLiteral("schedule.events")))
              .arg(v.value(QStringLiteral("schedule.file_kb")), 0, 'f', 0)
              .arg(v.value(QStringLiteral("programme.runs")))
        + conferenceConditions(v);
}

// Covers the conference figures only, so that it can follow a short table of them without the text
// on the clocks, painting and bells.
QString conferenceConditions(const Values &v)
{
    // The fourth value is a phrase, not a number: conference.window above 0 names the real
    // overview window, and 0 or an absent key names the model alone, so the text says which of the
    // two the figures belong to. It is used early in the sentence but filled last, after the room
    // limit, the settling time and the measuring time.
    return QStringLiteral(
              "Conference link: one mosquitto on 127.0.0.1 started by the bench (a user and password, no TLS), "
              "one process of N rooms and one overview process, for 50, 200 and 1000 rooms. Each room is a "
              "RoomPublisher with its own ClockSource, its own Session holding the sample programme and its own "
              "MqttLink (client id and thread), fed a running clock's face once a second on a precise timer, the "
              "rooms' seconds spread evenly over the second. The overview is %4, fed by one MqttLink "
              "subscribed to every room's state and aged once a second; it shows at most %1 rooms, so at 1000 "
              "rooms it receives every room and updates the tiles of the first %1. After all rooms have "
              "connected and %2 s more, for %3 s: the overview's CPU is utime + stime of /proc/self/stat (every "
              "thread) over wall time; its memory is VmRSS and VmHWM at the end; the delay is from the state's "
              "sentAtMs (the room's wall clock when it published) to the tile's change in the overview, same "
              "machine clock, over every new state. The room's cost per tick is the time between two slots "
              "connected to ClockSource::changed just before and just after the RoomPublisher, on the steady "
              "clock, over every tick of every room in the window; the baseline is that pair of slots with "
              "nothing between them; the thread CPU time (CLOCK_THREAD_CPUTIME_ID) between the same slots is given "
              "beside it. The rooms' process CPU is that process's utime + stime (the rooms' link "
              "threads included) per room and tick.\n")
              .arg(v.value(QStringLiteral("conference.max_rooms")))
              .arg(v.value(QStringLiteral("conference.settle_s")))
              .arg(v.value(QStringLiteral("conference.seconds")))
              .arg(v.value(QStringLiteral("conference.window")) > 0
                       ? QStringLiteral("the organisers' OverviewWindow at 1920×1080 on the offscreen platform, "
                                        "its tiles painted as they change")
                       : QStringLiteral("an OverviewModel alone (this build has no overview window)"));
}

// One curve of a panel with its legend entry.
struct Series
{
    QString name;
    QColor colour;
    // In milliseconds, one per tick from the second on, as the first tick ends no period. Entry 0
    // therefore belongs to the tick one second after the first.
    QVector<double> errors;
};

// Takes the third column of a tick file as the period errors. A file that cannot be opened gives
// an empty list, and the curve then has only its legend entry.
QVector<double> readErrors(const QString &path)
{
    QVector<double> errors;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return errors;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) { // header, then the first tick has no period
        // A line with fewer than three cells is passed over, among them the empty piece that
        // split() leaves after the file's last line break.
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() >= 3)
            errors.append(cells[2].toDouble());
    }
    return errors;
}

// Draws one titled chart into its part of the image. All curves in a panel share one scale, so
// idle and loaded can be compared by eye, but each panel works out its own, so heights in the two
// panels are comparable only through the numbers at the axis.
void drawPanel(QPainter &p, const QRect &area, const QString &title, const QVector<Series> &series)
{
    // The scale starts from -1 to 1 ms and only grows, so tiny errors are not blown up to fill the
    // panel, and hi - lo cannot be 0 when yOf divides by it, even with no data.
    double lo = -1, hi = 1;
    // At least 2, so that count - 1 in xOf is not 0 for empty or one-entry curves.
    qsizetype count = 2;
    for (const Series &s : series) {
        for (double e : s.errors) {
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        count = std::max(count, s.errors.size());
    }
    // Five per cent of air at each end, taken from the range before either end moves: -1 to 1
    // becomes -1.1 to 1.1.
    const double pad = (hi - lo) * 0.05;
    lo -= pad;
    hi += pad;
    // The margins hold the numbers at the left, the title above and the caption below. A panel of
    // 1200 by 400 leaves a plot of 1110 by 330.
    const QRect plot = area.adjusted(70, 30, -20, -40);
    // Pixel rows grow downwards, hence the subtraction from the bottom. In the upper panel with a
    // range of -1.1 to 1.1, an error of 0 is half the range, so it lies 165 above row 359, at 194.
    const auto yOf = [&](double e) { return plot.bottom() - (e - lo) / (hi - lo) * plot.height(); };
    const auto xOf = [&](qsizetype i) { return plot.left() + double(i) / double(count - 1) * plot.width(); };

    p.setPen(Qt::black);
    p.drawText(area.adjusted(70, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, title);
    p.drawRect(plot);
    // Five lines at the quarters of the padded range, so the labels are rarely round: -1.10,
    // -0.55, 0.00, 0.55 and 1.10 for the smallest scale.
    for (int k = 0; k <= 4; ++k) {
        const double e = lo + (hi - lo) * k / 4;
        const int y = int(yOf(e));
        p.setPen(QColor(220, 220, 220));
        p.drawLine(plot.left(), y, plot.right(), y);
        // Back to black for the number, and after the last pass for the caption below the plot,
        // which sets no pen of its own.
        p.setPen(Qt::black);
        p.drawText(QRect(area.left(), y - 10, 64, 20), Qt::AlignRight | Qt::AlignVCenter, QString::number(e, 'f', 2));
    }
    p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), 20), Qt::AlignCenter,
               QStringLiteral("tick (s since the first tick); period error in ms"));
    int legendY = plot.top() + 6;
    // Later curves are painted over earlier ones, so the order in the list decides which stays
    // visible where they cross.
    for (const Series &s : series) {
        p.setPen(QPen(s.colour, 1));
        QPolygonF line;
        for (qsizetype i = 0; i < s.errors.size(); ++i)
            line.append(QPointF(xOf(i + 1), yOf(s.errors[i])));
        p.drawPolyline(line);
        // The name is written in the curve's own colour, which is the legend's only key, and each
        // further name goes 18 pixels lower.
        p.drawText(QRect(plot.right() - 220, legendY, 210, 18), Qt::AlignRight, s.name);
        legendY += 18;
    }
}

// Paints the window's timer above and the coarse baseline below, each idle and loaded, from the
// four tick files in the data folder. Returns false when the image cannot be written.
bool drawPlot(const QString &data, const QString &path)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QDir d(data);
    drawPanel(p, QRect(0, 0, 1200, 400), QStringLiteral("Timer1 of the window (precise timer)"),
              {{QStringLiteral("idle"), QColor(0, 110, 190), readErrors(d.filePath(QStringLiteral("clock-idle.csv")))},
               {QStringLiteral("every core busy"), QColor(210, 60, 40), readErrors(d.filePath(QStringLiteral("clock-loaded.csv")))}});
    drawPanel(p, QRect(0, 400, 1200, 400), QStringLiteral("Baseline: default (coarse) QTimer"),
              {{QStringLiteral("idle"), QColor(0, 110, 190), readErrors(d.filePath(QStringLiteral("coarse-idle.csv")))},
               {QStringLiteral("every core busy"), QColor(210, 60, 40), readErrors(d.filePath(QStringLiteral("coarse-loaded.csv")))}});
    // Painting is finished before the image is read for saving; the file format follows from the
    // suffix of the path.
    p.end();
    return image.save(path);
}

} // namespace

// Reads the values, writes the report, draws the plot and only then looks at what was missing, so
// an incomplete run still leaves both files to look at. Failing to write either file ends the
// program at once with 1.
int main(int argc, char *argv[])
{
    // A GUI application, though no window is shown, because drawing text with QPainter needs the
    // font system that QGuiApplication sets up.
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"mode", "full or short", "mode", "full"},
                     {"data", "folder of values.txt and the tick files", "dir"},
                     {"md", "report to write", "file"},
                     {"png", "plot to write", "file"},
                     {"only", "only the figures whose keys begin so (\"conference\"), without the plot", "prefix"}});
    args.process(app);
    // Only the exact word "full" turns judging on; any other mode is reported as a short run,
    // under the name that was given.
    const bool full = args.value("mode") == QLatin1String("full");
    const Values v = readValues(QDir(args.value("data")).filePath(QStringLiteral("values.txt")));

    QStringList missing;
    QString md = QStringLiteral("# Benchmark results\n\n") + machine(v, args.value("mode")) + QStringLiteral("\n");
    if (!full)
        md += QStringLiteral("Short run: figures are reported, not judged.\n\n");
    const QString only = args.value("only");
    // table() fills missing while the report is put together. A prefix such as "conference.200."
    // also selects the conference text, while any other, or none, gets the full text.
    md += table(v, full, only, missing) + QStringLiteral("\n")
        + (only.startsWith(QLatin1String("conference")) ? conferenceConditions(v) : conditions(v));
    QFile out(args.value("md"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(md.toUtf8()) < 0)
        return 1;
    out.close();
    // A report limited by --only leaves the plot out, so --png and the tick files are not needed
    // for it.
    if (only.isEmpty() && !drawPlot(args.value("data"), args.value("png")))
        return 1;
    std::fputs(qPrintable(md), stdout);
    // Names the keys on stderr, apart from the report on stdout, so the caller can see which
    // measurement did not deliver.
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_report: no figure for %s\n", qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}
