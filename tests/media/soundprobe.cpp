/*
 * Makes test tones, records what a sound sink plays and measures the result: level, pitch, onsets,
 * silences and the delay between a call and its sound. A recorder collects samples from a parec
 * process and works out when each was played on its own clock, and the latency measurement builds
 * on that. The recorder takes in data through the event loop, so callers must let it run or call
 * mark() or stop(). The remaining helpers load the processor and watch memory use and timer gaps.
 */
#include "soundprobe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace soundprobe {

namespace {

// Writes the lowest byte first whatever the machine's own byte order: 0x1234 in two bytes becomes
// 34 12.
void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray wavHeader(qsizetype sampleCount)
{
    // Two bytes per mono 16-bit sample. The size after "RIFF" leaves out the first 8 bytes of the
    // 44-byte header, hence 36 plus the data: 100 samples give 200 and 236.
    const auto dataBytes = static_cast<quint32>(sampleCount * 2);
    QByteArray h("RIFF");
    putLe(h, 36 + dataBytes, 4);
    h.append("WAVEfmt ");
    putLe(h, 16, 4);
    putLe(h, 1, 2);  // PCM
    putLe(h, 1, 2);  // mono
    putLe(h, SampleRate, 4);
    putLe(h, SampleRate * 2, 4);
    putLe(h, 2, 2);
    putLe(h, 16, 2);
    h.append("data");
    putLe(h, dataBytes, 4);
    return h;
}

} // namespace

// An empty result means that the server answers and has the sink; otherwise the text says what is
// wrong.
QString soundServerProblem()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral("PULSE_SERVER is not set");
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                          QStringLiteral("sinks")});
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit
        || pactl.exitCode() != 0) {
        pactl.kill();
        pactl.waitForFinished(1000);
        return QStringLiteral("no sound server answers at ") + qEnvironmentVariable("PULSE_SERVER");
    }
    const QString sink = qEnvironmentVariable("PULSE_SINK", QStringLiteral("bells"));
    const QStringList sinks = QString::fromLocal8Bit(pactl.readAllStandardOutput()).split(u'\n');
    for (const QString &line : sinks) {
        // pactl's short list separates its columns with tabs, and column 1, counted from zero, is
        // the sink's name. The whole name must match, so "bells2" doesn't pass for "bells".
        if (line.section(u'\t', 1, 1) == sink)
            return QString();
    }
    return QStringLiteral("the sound server has no sink \"%1\"").arg(sink);
}

bool soundRequired()
{
    return qEnvironmentVariableIntValue("TAVRIN_REQUIRE_SOUND") == 1;
}

// Amplitude is a share of full scale and must stay within 0 to 1: 0.5 peaks near 16384, while more
// than 1 wouldn't fit into 16 bits.
QVector<qint16> sine(double frequency, double seconds, double amplitude)
{
    const auto count = static_cast<qsizetype>(seconds * SampleRate);
    QVector<qint16> out(count);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = static_cast<qint16>(std::lround(
            32767.0 * amplitude * std::sin(2 * M_PI * frequency * double(i) / SampleRate)));
    return out;
}

bool writeWav(const QString &path, const QVector<qint16> &samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = wavHeader(samples.size());
    for (const qint16 s : samples)
        putLe(bytes, static_cast<quint16>(s), 2);
    return file.write(bytes) == bytes.size();
}

// Gives the level as a share of full scale, so a sine at full amplitude measures about 0.707. A
// range running past the end is cut short, and an empty one gives 0.
double rms(const QVector<qint16> &samples, qsizetype from, qsizetype count)
{
    const qsizetype end = std::min(samples.size(), from + count);
    if (from >= end)
        return 0;
    double sum = 0;
    for (qsizetype i = from; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - from)) / 32768.0;
}

// Measures the power at one frequency with the Goertzel recurrence, which needs only the last two
// states instead of a full transform. Dividing by n squared makes ranges of different length
// comparable: a sine of amplitude 0.5 over whole periods gives about 0.5 * 0.5 / 4 = 0.0625.
double goertzel(const QVector<qint16> &samples, qsizetype from, qsizetype count,
                double frequency)
{
    const qsizetype end = std::min(samples.size(), from + count);
    if (from >= end)
        return 0;
    const double coeff = 2 * std::cos(2 * M_PI * frequency / SampleRate);
    double s1 = 0;
    double s2 = 0;
    for (qsizetype i = from; i < end; ++i) {
        const double s0 = samples[i] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = double(end - from);
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

// The sample is widened to int before abs(), because 32768, the magnitude of the lowest 16-bit
// value, doesn't fit into qint16. Returns -1 when nothing reaches the threshold.
qsizetype firstAbove(const QVector<qint16> &samples, qsizetype from, int threshold)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) >= threshold)
            return i;
    }
    return -1;
}

qsizetype longestQuiet(const QVector<qint16> &samples, qsizetype from, qsizetype to, int threshold)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, samples.size()); ++i) {
        run = std::abs(int(samples[i])) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

QVector<qsizetype> onsets(const QVector<qint16> &samples, int threshold, qsizetype quietGap)
{
    QVector<qsizetype> found;
    // Starts as if a full gap had passed, so a sound at sample 0 counts as an onset. With
    // threshold 100 and gap 3, the samples 200 0 0 200 0 0 0 200 give onsets 0 and 7: the two
    // quiet samples before index 3 are too few.
    qsizetype quiet = quietGap;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= quietGap)
            found.append(i);
        quiet = 0;
    }
    return found;
}

MonitorRecorder::MonitorRecorder(QObject *parent)
    : QObject(parent)
{
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, &MonitorRecorder::readSamples);
}

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

bool MonitorRecorder::start(int timeoutMs, const QString &sinkName)
{
    const QString sink = !sinkName.isEmpty()
        ? sinkName : qEnvironmentVariable("PULSE_SINK", QStringLiteral("bells"));
    // Must start before parec does, because readSamples() stamps each block with this clock.
    m_clock.start();
    // A short fragment keeps each block's arrival close to the moment the
    // sink played it, which is what the timing relies on.
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                   QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(SampleRate), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=2")});
    if (!m_parec.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("parec did not start: ") + m_parec.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Success means that samples are really arriving, not just that the process runs, so a sound
    // played after start() returns isn't lost to a slow connection.
    while (m_samples.isEmpty() && waited.elapsed() < timeoutMs) {
        if (!m_parec.waitForReadyRead(int(timeoutMs - waited.elapsed())))
            break;
        readSamples();
    }
    if (m_samples.isEmpty()) {
        m_error = QStringLiteral("no samples from parec: ")
            + QString::fromLocal8Bit(m_parec.readAllStandardError());
        return false;
    }
    return true;
}

void MonitorRecorder::stop()
{
    if (m_parec.state() == QProcess::NotRunning)
        return;
    // Takes in what has already arrived before the process is killed.
    readSamples();
    m_parec.kill();
    m_parec.waitForFinished(2000);
}

QString MonitorRecorder::errorString() const
{
    return m_error;
}

const QVector<qint16> &MonitorRecorder::samples() const
{
    return m_samples;
}

// Reads what is waiting first, so that older sound stays before the returned index. Dropping the
// anchor lets the next block set a new one, so an offset from long ago doesn't distort later
// times.
qsizetype MonitorRecorder::mark()
{
    readSamples();
    m_anchored = false;
    return m_samples.size();
}

QVector<qint16> MonitorRecorder::since(qsizetype mark) const
{
    return m_samples.mid(mark);
}

// The anchor is the clock time of sample 0, so an index counts from the start of the recording,
// not from the last mark().
double MonitorRecorder::msAtSample(qsizetype index) const
{
    return m_anchorMs + 1000.0 * double(index) / SampleRate;
}

const QElapsedTimer &MonitorRecorder::clock() const
{
    return m_clock;
}

void MonitorRecorder::readSamples()
{
    // The time is taken before the read, so the work of copying doesn't count as delay.
    const double nowMs = double(m_clock.nsecsElapsed()) / 1e6;
    m_pending.append(m_parec.readAllStandardOutput());
    // A block may end in the middle of a sample. The odd byte stays in m_pending and is joined
    // with the next block; without that, every later sample would be put together from the wrong
    // bytes.
    const qsizetype whole = m_pending.size() / 2;
    if (whole == 0)
        return;
    const qsizetype first = m_samples.size();
    m_samples.resize(first + whole);
    for (qsizetype i = 0; i < whole; ++i)
        m_samples[first + i] = qFromLittleEndian<qint16>(m_pending.constData() + 2 * i);
    m_pending.remove(0, whole * 2);
    // The block that came soonest after it was played fixes where sample 0
    // lies on the clock; later blocks can only have been held up longer.
    const double anchor = nowMs - 1000.0 * double(m_samples.size()) / SampleRate;
    // The smallest estimate wins: blocks that put sample 0 at 120, 112 and 118 ms leave the anchor
    // at 112.
    if (!m_anchored || anchor < m_anchorMs) {
        m_anchorMs = anchor;
        m_anchored = true;
    }
}

QVector<double> ringLatencies(MonitorRecorder &recorder, const std::function<void()> &ring,
                              int rings, int gapMs, int threshold)
{
    recorder.mark();
    QVector<double> startMs;
    for (int i = 0; i < rings; ++i) {
        // Taken before ring(), so the time spent inside the call is part of the latency.
        startMs.append(double(recorder.clock().nsecsElapsed()) / 1e6);
        ring();
        // Runs the event loop, which lets the recorder take in samples while the sound plays.
        QTest::qWait(gapMs);
    }
    QVector<double> latencies;
    const QVector<qint16> &rec = recorder.samples();
    for (const double start : startMs) {
        // Turns the start time into a sample index, so the search skips everything recorded before
        // this ring. A start earlier than sample 0 is held at 0.
        const qsizetype from = std::max<qsizetype>(
            0, qsizetype((start - recorder.msAtSample(0)) * SampleRate / 1000));
        const qsizetype heard = firstAbove(rec, from, threshold);

        // A sound that comes gapMs or more after the start may belong to the next ring, so it is
        // dropped. The result can hold fewer values than there were rings, and callers should
        // check its size.
        if (heard >= 0 && recorder.msAtSample(heard) - start < gapMs)
            latencies.append(recorder.msAtSample(heard) - start);
    }
    return latencies;
}

// Sorts its own copy, so the caller's order is kept. For an even count it averages the middle two:
// 5, 1, 9, 3 gives (3 + 5) / 2 = 4.
double medianOf(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Load::Load(int threads)
{
    for (int i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] {
            // Spins without sleeping to keep a core busy. Relaxed order is enough, since the flag
            // guards no other data.
            while (!m_stop.load(std::memory_order_relaxed)) {
            }
        });
    }
}

Load::~Load()
{
    // The flag must be set before joining, or join() would wait forever. The joins can't be left
    // out either: destroying a std::thread that is still joinable ends the program.
    m_stop.store(true);
    for (std::thread &thread : m_threads)
        thread.join();
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   1234 kB" is cut after the colon, trimmed and split at the
        // space, which leaves 1234. If the file or the line is missing, the result is -1.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

TickWatch::TickWatch(int intervalMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        ++m_ticks;
        // The first tick has nothing to be compared with and only starts the clock. From then on
        // restart() returns the time since the previous tick and begins the next gap in one step.
        if (m_last.isValid())
            m_longestGapMs = std::max(m_longestGapMs, m_last.restart());
        else
            m_last.start();
    });
    m_timer.start(intervalMs);
}

int TickWatch::ticks() const
{
    return m_ticks;
}

qint64 TickWatch::longestGapMs() const
{
    return m_longestGapMs;
}

StormMemory ringStorm(const std::function<void()> &ring, int rings, int warmUp)
{
    StormMemory memory;
    QElapsedTimer took;
    took.start();
    for (int i = 1; i <= rings; ++i) {
        ring();
        // Lets queued events run every 500 rings, so that they don't pile up and look like memory
        // growth.
        if (i % 500 == 0)
            QCoreApplication::processEvents();
        // The baseline is taken after the warm-up, so memory claimed once at the beginning isn't
        // counted as growth. warmUp must lie between 1 and rings, or the baseline is never
        // measured.
        if (i == warmUp)
            memory.warmKb = residentKb();
    }
    memory.endKb = residentKb();
    memory.ms = took.elapsed();
    return memory;
}

} // namespace soundprobe
