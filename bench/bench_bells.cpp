// Bells: time from a ring to the first loud sample at the "bells" null sink,
// for a bell channel of the timer and then for one plain QSoundEffect that is
// played again and again; and the resident memory that 100 000 rings as fast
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

namespace {

constexpr int Threshold = 300;
constexpr int StormRings = 100'000;

// Rings once and gives the delay until the sink sounded it, or -1 when it
// was not heard within `gapMs`.
double latencyOfRing(soundprobe::MonitorRecorder &recorder, const std::function<void()> &ring, int gapMs)
{
    const double startMs = double(recorder.clock().nsecsElapsed()) / 1e6;
    ring();
    QTest::qWait(gapMs);
    const auto from = qsizetype((startMs - recorder.msAtSample(0)) * soundprobe::SampleRate / 1000);
    const qsizetype heard = soundprobe::firstAbove(recorder.samples(), std::max<qsizetype>(0, from), Threshold);
    const double latency = heard < 0 ? -1 : recorder.msAtSample(heard) - startMs;
    return latency < gapMs ? latency : -1;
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
    args.addOptions({{"rings", "rings of each kind", "n", "20"}});
    args.process(app);
    const int rings = std::max(1, args.value("rings").toInt());

    QTemporaryDir dir;
    const QString tone = QDir(dir.path()).filePath(QStringLiteral("click.wav"));
    if (!soundprobe::writeWav(tone, soundprobe::sine(1000, 0.1, 0.8)))
        return 1;

    MMControl channel;
    channel.setFileName(tone);
    channel.setCommand(QStringLiteral("Open"));
    QSoundEffect plain;
    plain.setSource(QUrl::fromLocalFile(tone));
    if (!waitUntil([&] { return channel.isLoaded() && plain.status() == QSoundEffect::Ready; })) {
        std::fprintf(stderr, "bench_bells: the test tone did not load; is a sound server running?\n");
        return 1;
    }
    soundprobe::MonitorRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "bench_bells: %s\n", qPrintable(recorder.errorString()));
        return 1;
    }
    QTest::qWait(300);

    // One after the other: once a QSoundEffect played again and again has
    // broken down on PulseAudio, other players in the process drop rings too.
    QVector<double> timer, baseline;
    for (int i = 0; i < rings; ++i) {
        const double latency = latencyOfRing(recorder, [&] {
            channel.setCommand(QStringLiteral("Play"));
            channel.setCommand(QStringLiteral("Prev"));
        }, 400);
        if (latency >= 0)
            timer.append(latency);
    }
    for (int i = 0; i < rings; ++i) {
        const double latency = latencyOfRing(recorder, [&] { plain.play(); }, 400);
        if (latency >= 0)
            baseline.append(latency);
    }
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
    const soundprobe::StormMemory quiet = soundprobe::ringStorm([&] { ring(silent); }, StormRings);
    const soundprobe::StormMemory storm = soundprobe::ringStorm([&] { ring(channel); }, StormRings);
    std::fprintf(stderr, "bench_bells: %d rings in %lld ms, resident %ld kB after 1000, %ld kB after all\n",
                 StormRings, storm.ms, storm.warmKb, storm.endKb);

    bench::report(QStringLiteral("bells.mmcontrol_ms"), bench::median(timer));
    bench::report(QStringLiteral("bells.mmcontrol_heard"), timer.size());
    bench::report(QStringLiteral("bells.plain_ms"), bench::median(baseline));
    bench::report(QStringLiteral("bells.plain_heard"), baseline.size());
    bench::report(QStringLiteral("bells.rings"), rings);
    bench::report(QStringLiteral("bells.storm.rings"), StormRings);
    bench::report(QStringLiteral("bells.storm.mmcontrol_growth_kb"), double(storm.endKb - storm.warmKb));
    bench::report(QStringLiteral("bells.storm.silent_growth_kb"), double(quiet.endKb - quiet.warmKb));
    return timer.isEmpty() ? 1 : 0;
}
