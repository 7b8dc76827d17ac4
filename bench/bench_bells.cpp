// Bells: time from a ring to the first loud sample at the "bells" null sink,
// for a bell channel of the timer on an idle machine and on one with twice as
// many busy threads as cores, and then for one plain QSoundEffect that is
// played again and again; the longest drop-out in a two-second bell, idle and
// loaded; and the resident memory that 100 000 rings as fast
// as the channel takes them leave behind, against as many rings of a channel
// whose file is missing.

#include "benchutil.h"

#include "mmcontrol.h"
#include "soundprobe.h"

#include <cstdio>
#include <functional>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

constexpr int Threshold = 300;

// Rings once and gives the delay until the sink sounded it, or -1 when it
// was not heard within `gapMs`.
double latencyOfRing(soundprobe::MonitorRecorder &recorder, const std::function<void()> &ring, int gapMs)
{
    const double startMs = double(recorder.clock().nsecsElapsed()) / 1e6;
    ring();
    QTest::qWait(gapMs);
    const auto from = qsizetype((startMs - recorder.msAtSample(0)) * soundprobe::SampleRate / 1000);
    const qsizetype heard = soundprobe::firstAbove(recorder.samples(), std::max<qsizetype>(0, from), Threshold);
    // Searched from the sample at the moment of the ring, the sound is at or
    // after it; a hair before is the rounding of that sample's index.
    const double latency = heard < 0 ? -1 : std::max(0.0, recorder.msAtSample(heard) - startMs);
    return latency < gapMs ? latency : -1;
}

struct Rings
{
    QVector<double> heard;
    double medianMs = 0;
    double p95Ms = 0;
};

Rings timeRings(soundprobe::MonitorRecorder &recorder, const std::function<void()> &ring, int rings)
{
    Rings out;
    for (int i = 0; i < rings; ++i) {
        const double latency = latencyOfRing(recorder, ring, 400);
        if (latency >= 0)
            out.heard.append(latency);
    }
    out.medianMs = bench::median(out.heard);
    out.p95Ms = bench::percentile(out.heard, 95);
    return out;
}

// Rings a steady tone of `seconds` and gives the longest stretch of silence
// inside it, in milliseconds, or -1 when it was not heard.
double longestDropOutMs(soundprobe::MonitorRecorder &recorder, MMControl &channel, double seconds)
{
    const qsizetype mark = recorder.mark();
    channel.setCommand(QStringLiteral("Play"));
    channel.setCommand(QStringLiteral("Prev"));
    QTest::qWait(int(seconds * 1000) + 400);
    recorder.mark();
    const QVector<qint16> rec = recorder.since(mark);
    const qsizetype start = soundprobe::firstAbove(rec, 0, Threshold);
    if (start < 0)
        return -1;
    const auto length = qsizetype((seconds - 0.01) * soundprobe::SampleRate);
    return 1000.0 * double(soundprobe::longestQuiet(rec, start, start + length, 1000)) / soundprobe::SampleRate;
}

bool waitUntil(const std::function<bool()> &ready)
{
    for (int i = 0; i < 500 && !ready(); ++i)
        QTest::qWait(10);
    return ready();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"rings", "rings of each kind", "n", "20"},
                     {"storm", "rings as fast as the channel takes them", "n", "100000"}});
    args.process(app);
    const int rings = std::max(1, args.value("rings").toInt());
    const int StormRings = std::max(1001, args.value("storm").toInt());

    QTemporaryDir dir;
    const QString tone = QDir(dir.path()).filePath(QStringLiteral("click.wav"));
    if (!soundprobe::writeWav(tone, soundprobe::sine(1000, 0.1, 0.8)))
        return 1;

    const QString steady = QDir(dir.path()).filePath(QStringLiteral("steady.wav"));
    constexpr double SteadySeconds = 2;
    if (!soundprobe::writeWav(steady, soundprobe::sine(440, SteadySeconds, 0.5)))
        return 1;

    MMControl channel;
    channel.setFileName(tone);
    channel.setCommand(QStringLiteral("Open"));
    MMControl longBell;
    longBell.setFileName(steady);
    longBell.setCommand(QStringLiteral("Open"));
    QSoundEffect plain;
    plain.setSource(QUrl::fromLocalFile(tone));
    if (!waitUntil([&] {
            return channel.isLoaded() && longBell.isLoaded() && plain.status() == QSoundEffect::Ready;
        })) {
        std::fprintf(stderr, "bench_bells: the test tones did not load; is a sound server running?\n");
        return 1;
    }
    soundprobe::MonitorRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "bench_bells: %s\n", qPrintable(recorder.errorString()));
        return 1;
    }
    QTest::qWait(300);

    const auto ringChannel = [&] {
        channel.setCommand(QStringLiteral("Play"));
        channel.setCommand(QStringLiteral("Prev"));
    };
    const Rings idle = timeRings(recorder, ringChannel, rings);
    const double idleDropOutMs = longestDropOutMs(recorder, longBell, SteadySeconds);
    Rings loaded;
    double loadedDropOutMs = -1;
    {
        const soundprobe::Load load(2 * std::max(1, QThread::idealThreadCount()));
        loaded = timeRings(recorder, ringChannel, rings);
        loadedDropOutMs = longestDropOutMs(recorder, longBell, SteadySeconds);
    }
    // One after the other: once a QSoundEffect played again and again has
    // broken down on PulseAudio, other players in the process drop rings too.
    const Rings baseline = timeRings(recorder, [&] { plain.play(); }, rings);
    // Before the plain QSoundEffect, whose breakdown disturbs every player in
    // the process.
    const auto ring = [](MMControl &c) {
        c.setCommand(QStringLiteral("Play"));
        c.setCommand(QStringLiteral("Prev"));
    };
    MMControl silent;
    silent.setFileName(QDir(dir.path()).filePath(QStringLiteral("missing.wav")));
    silent.setCommand(QStringLiteral("Open"));
    waitUntil([&] { return silent.isSettled(); });
    // The first StormRings are the warm-up, in which the connection's shared
    // memory fills to what rings faster than the server takes them need; the
    // growth is over as many more.
    const soundprobe::StormMemory quiet = soundprobe::ringStorm([&] { ring(silent); }, 2 * StormRings, StormRings);
    const soundprobe::StormMemory storm = soundprobe::ringStorm([&] { ring(channel); }, 2 * StormRings, StormRings);
    std::fprintf(stderr, "bench_bells: %d rings in %lld ms, resident %ld kB after %d, %ld kB after all\n",
                 2 * StormRings, storm.ms, storm.warmKb, StormRings, storm.endKb);

    bench::report(QStringLiteral("bells.mmcontrol_ms"), idle.medianMs);
    bench::report(QStringLiteral("bells.mmcontrol_p95_ms"), idle.p95Ms);
    bench::report(QStringLiteral("bells.mmcontrol_heard"), idle.heard.size());
    bench::report(QStringLiteral("bells.loaded.mmcontrol_ms"), loaded.medianMs);
    bench::report(QStringLiteral("bells.loaded.mmcontrol_p95_ms"), loaded.p95Ms);
    bench::report(QStringLiteral("bells.loaded.mmcontrol_heard"), loaded.heard.size());
    bench::report(QStringLiteral("bells.long_dropout_ms"), idleDropOutMs);
    bench::report(QStringLiteral("bells.loaded.long_dropout_ms"), loadedDropOutMs);
    bench::report(QStringLiteral("bells.plain_ms"), baseline.medianMs);
    bench::report(QStringLiteral("bells.plain_heard"), baseline.heard.size());
    bench::report(QStringLiteral("bells.rings"), rings);
    bench::report(QStringLiteral("bells.storm.rings"), StormRings);
    bench::report(QStringLiteral("bells.storm.mmcontrol_growth_kb"), double(storm.endKb - storm.warmKb));
    bench::report(QStringLiteral("bells.storm.silent_growth_kb"), double(quiet.endKb - quiet.warmKb));
    return idle.heard.isEmpty() ? 1 : 0;
}
