#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QString>
#include <QVector>

// Tools for tests that check what really came out of the sound server: test
// tones written as 16-bit WAV files, a recorder of the "bells" null sink's
// monitor, and a few measures on the recorded samples.
namespace soundprobe {

// Why the sound tests cannot run here (no PULSE_SERVER, or no server with a
// "bells" sink answers there), or an empty string when they can.
QString soundServerProblem();
// True when the caller promised a sound server (scripts/test.sh sets
// TAVRIN_REQUIRE_SOUND=1): a missing one is then a failure, not a skip.
bool soundRequired();

constexpr int SampleRate = 44100;

// A sine of the given frequency; amplitude 1.0 is full scale.
QVector<qint16> sine(double frequency, double seconds, double amplitude);
// 16-bit PCM mono WAV at SampleRate.
bool writeWav(const QString &path, const QVector<qint16> &samples);

double rms(const QVector<qint16> &samples, qsizetype from, qsizetype count);
// Power of one frequency in a window, normalised so that a full-scale sine
// of that frequency gives about 0.25 and silence 0.
double goertzel(const QVector<qint16> &samples, qsizetype from, qsizetype count,
                double frequency);
// Index of the first sample at or after `from` whose magnitude reaches
// `threshold`, or -1.
qsizetype firstAbove(const QVector<qint16> &samples, qsizetype from, int threshold);
// The longest run of samples in [from, to) whose magnitude stays below
// `threshold`: in the middle of a steady tone, a drop-out.
qsizetype longestQuiet(const QVector<qint16> &samples, qsizetype from, qsizetype to, int threshold);
// Starts of loud stretches: indices where the magnitude reaches `threshold`
// after at least `quietGap` samples below it.
QVector<qsizetype> onsets(const QVector<qint16> &samples, int threshold, qsizetype quietGap);

// Records the monitor of the sink named in PULSE_SINK (default "bells") with
// parec, keeping the samples and where each arriving block lies in time.
class MonitorRecorder : public QObject
{
    Q_OBJECT

public:
    explicit MonitorRecorder(QObject *parent = nullptr);
    ~MonitorRecorder() override;

    // Starts parec on `sink`'s monitor (by default the sink named in
    // PULSE_SINK, or "bells") and waits until the first samples arrive.
    bool start(int timeoutMs = 5000, const QString &sink = QString());
    void stop();
    QString errorString() const;

    const QVector<qint16> &samples() const;
    // Index of the next sample to arrive. Timing is anchored afresh from
    // here on, so a stall before the mark cannot skew later times.
    qsizetype mark();
    // The samples recorded since a mark.
    QVector<qint16> since(qsizetype mark) const;
    // Milliseconds on clock() at which the sink sounded sample `index`:
    // sample times follow the sink's steady rate, anchored at the block that
    // arrived with the least delay.
    double msAtSample(qsizetype index) const;
    // The clock the recorder times against; read it when a sound is started.
    const QElapsedTimer &clock() const;

private:
    void readSamples();

    QProcess m_parec;
    QElapsedTimer m_clock;
    QVector<qint16> m_samples;
    QByteArray m_pending;
    double m_anchorMs = 0;
    bool m_anchored = false;
    QString m_error;
};

// Rings `rings` times, one ring every `gapMs`, and gives for each ring the
// time from the call to the first sample at or above `threshold` at the sink.
// A ring that is not heard before the next one is left out. The recorder
// must be running and otherwise quiet.
QVector<double> ringLatencies(MonitorRecorder &recorder, const std::function<void()> &ring,
                              int rings, int gapMs = 300, int threshold = 300);
double medianOf(QVector<double> values);

// Busy loops on `threads` threads of normal priority for as long as it
// lives: a machine with more work than cores.
class Load
{
public:
    explicit Load(int threads);
    ~Load();
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The resident memory of this process in kilobytes (VmRSS), or -1.
long residentKb();

// A precise timer standing in for the window's clock while a test runs: its
// ticks and the longest gap between two of them show whether anything held
// up the event loop.
class TickWatch
{
public:
    explicit TickWatch(int intervalMs);
    int ticks() const;
    qint64 longestGapMs() const;

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    int m_ticks = 0;
    qint64 m_longestGapMs = 0;
};

// Resident memory around a storm of rings: after the first `warmUp` rings
// and after all of them.
struct StormMemory
{
    long warmKb = -1;
    long endKb = -1;
    qint64 ms = 0;
};
// Rings `rings` times as fast as `ring` returns, letting the event loop run
// every 500 rings as it would between the window's ticks, so that audio
// outputs keep reading.
StormMemory ringStorm(const std::function<void()> &ring, int rings, int warmUp = 1000);

} // namespace soundprobe

// In a test function: fails when a sound server was promised and is not
// there, and otherwise skips, loudly, since a skip counts as a pass.
#define TAVRIN_REQUIRE_SOUND_SERVER()                                                   \
    do {                                                                               \
        const QString problem_ = soundprobe::soundServerProblem();                    \
        if (!problem_.isEmpty()) {                                                     \
            if (soundprobe::soundRequired())                                          \
                QFAIL(qPrintable(problem_ + QStringLiteral(" (TAVRIN_REQUIRE_SOUND is set)"))); \
            qWarning("*** SOUND TESTS SKIPPED: %s. Nothing was checked; run them "      \
                     "through scripts/test.sh. ***", qPrintable(problem_));            \
            QSKIP("no sound server");                                                  \
        }                                                                              \
    } while (false)
