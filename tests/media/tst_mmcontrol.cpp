#include "mmcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "soundprobe.h"

using namespace soundprobe;

namespace {

constexpr int BurstLevel = 16000;   // the loud start of the restart tone
constexpr int SoundLevel = 300;     // anything played at all
constexpr qsizetype Ms = SampleRate / 1000;

bool endsQuiet(const QVector<qint16> &rec)
{
    const qsizetype tail = 100 * Ms;
    return rec.size() >= tail && firstAbove(rec, rec.size() - tail, SoundLevel) < 0;
}

// Strikes of a bell: steps of at least 4 dB in the 10 ms envelope within
// 30 ms, at least 200 ms apart.
int strikeCount(const QVector<qint16> &rec)
{
    const qsizetype window = 10 * Ms;
    QVector<double> envelope;
    for (qsizetype i = 0; i + window <= rec.size(); i += window)
        envelope.append(rms(rec, i, window));
    int strikes = 0;
    qsizetype last = -100;
    for (qsizetype i = 3; i < envelope.size(); ++i) {
        const bool rises = envelope[i] > 0.02 && envelope[i] > 1.6 * envelope[i - 3];
        if (rises && i - last >= 20) {
            ++strikes;
            last = i;
        }
    }
    return strikes;
}

void putLe(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A chunk as it stands in a file; `claimed` is the size its header gives
// when that is not the size of the body.
QByteArray chunk(const char *id, const QByteArray &body, qint64 claimed = -1)
{
    QByteArray out(id, 4);
    putLe(out, quint64(claimed < 0 ? body.size() : claimed), 4);
    out += body;
    if (claimed < 0 && body.size() % 2)
        out += '\0';
    return out;
}

QByteArray riff(const QByteArray &chunks)
{
    QByteArray out("RIFF");
    putLe(out, quint64(4 + chunks.size()), 4);
    return out + "WAVE" + chunks;
}

struct Encoding
{
    quint16 tag = 1;
    quint32 channels = 1;
    quint32 rate = 44100;
    quint16 bits = 16;
};

QByteArray fmt(const Encoding &e, int blockAlign = -1)
{
    const int align = blockAlign >= 0 ? blockAlign : int(e.channels * e.bits / 8);
    QByteArray body;
    putLe(body, e.tag, 2);
    putLe(body, e.channels, 2);
    putLe(body, e.rate, 4);
    putLe(body, quint64(e.rate) * quint64(align), 4);
    putLe(body, quint64(align), 2);
    putLe(body, e.bits, 2);
    return chunk("fmt ", body);
}

// WAVE_FORMAT_EXTENSIBLE for the encoding `e.tag`, or with a GUID of no
// known encoding.
QByteArray extensibleFmt(const Encoding &e, bool knownGuid = true)
{
    QByteArray body = fmt({0xFFFE, e.channels, e.rate, e.bits}).mid(8);
    putLe(body, 22, 2);
    putLe(body, e.bits, 2);
    putLe(body, e.channels == 1 ? 0x4 : 0x3, 4);
    putLe(body, e.tag, 2);
    body += QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    if (!knownGuid)
        body[body.size() - 1] = 0x72;
    return chunk("fmt ", body);
}

// A 1000 Hz sine at half scale in the samples of `e`; an unknown encoding
// gets 16-bit samples.
QByteArray toneSamples(const Encoding &e, double seconds)
{
    QByteArray out;
    const auto frames = qint64(seconds * e.rate);
    const int channels = std::clamp(int(e.channels), 1, 2);
    for (qint64 i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * 1000 * double(i) / e.rate);
        for (int c = 0; c < channels; ++c) {
            if (e.tag == 3 && e.bits == 32) {
                const float f = float(v);
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                putLe(out, bits, 4);
            } else if (e.bits == 8) {
                putLe(out, quint64(std::lround(128 + 127 * v)), 1);
            } else if (e.bits == 24) {
                putLe(out, quint64(qint64(std::lround(8388607 * v))), 3);
            } else {
                putLe(out, quint64(qint64(std::lround(32767 * v))), 2);
            }
        }
    }
    return out;
}

QByteArray bell(const Encoding &e, double seconds = 0.4)
{
    return riff(fmt(e) + chunk("data", toneSamples(e, seconds)));
}

} // namespace

class TestMMControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ringRightAfterOpenSoundsAndReturnsAtOnce();
    void secondRingRestartsFromTheBeginning();
    void channelsSoundTogether();
    void staysSilent_data();
    void staysSilent();
    void noRingIsCarriedOver_data();
    void noRingIsCarriedOver();
    void everyRingSoundsPromptly();
    void longBellHasNoDropOuts_data();
    void longBellHasNoDropOuts();
    void defaultBells_data();
    void defaultBells();
    void playsEveryFormatOfABell_data();
    void playsEveryFormatOfABell();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void hundredThousandRingsKeepMemoryFlat();

private:
    QString tone(const QString &name) const;
    std::unique_ptr<MMControl> openChannel(const QString &name);
    static void ring(MMControl &channel);
    QVector<qint16> recorded() const;

    QTemporaryDir m_dir;
    std::unique_ptr<MonitorRecorder> m_recorder;
    qsizetype m_mark = 0;
};

void TestMMControl::initTestCase()
{
    TAVRIN_REQUIRE_SOUND_SERVER();
    QVERIFY(m_dir.isValid());
    // Loud for 100 ms, then quiet but still sounding, so each start shows.
    QVERIFY(writeWav(tone("burst.wav"), sine(1000, 0.1, 0.8) + sine(1000, 1.4, 0.05)));
    QVERIFY(writeWav(tone("low.wav"), sine(440, 0.8, 0.3)));
    QVERIFY(writeWav(tone("high.wav"), sine(1760, 0.8, 0.3)));
    QVERIFY(writeWav(tone("click.wav"), sine(1000, 0.1, 0.8)));
    QFile empty(tone("empty.wav"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QFile click(tone("click.wav"));
    QVERIFY(click.open(QIODevice::ReadOnly));
    const QByteArray wav = click.readAll();
    QFile headerOnly(tone("header-only.wav"));
    QVERIFY(headerOnly.open(QIODevice::WriteOnly));
    headerOnly.write(wav.left(44));
    QFile cutShort(tone("cut-short.wav"));
    QVERIFY(cutShort.open(QIODevice::WriteOnly));
    cutShort.write(wav.left(wav.size() / 2));
    QFile text(tone("text.wav"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not a sound\n");
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
}

// One recording for the whole run: a new parec stream can take two seconds
// to deliver its first samples while the null sink finishes a long block.
void TestMMControl::init()
{
    if (!m_recorder) {
        m_recorder = std::make_unique<MonitorRecorder>();
        QVERIFY2(m_recorder->start(), qPrintable(m_recorder->errorString()));
    }
    // Whatever an earlier test left sounding has to die away first.
    QTRY_VERIFY_WITH_TIMEOUT(endsQuiet(m_recorder->samples()), 4000);
    m_mark = m_recorder->mark();
}

QVector<qint16> TestMMControl::recorded() const
{
    return m_recorder->since(m_mark);
}

QString TestMMControl::tone(const QString &name) const
{
    return m_dir.filePath(name);
}

std::unique_ptr<MMControl> TestMMControl::openChannel(const QString &name)
{
    auto channel = std::make_unique<MMControl>();
    channel->setFileName(tone(name));
    channel->setCommand(QStringLiteral("Open"));
    return channel;
}

void TestMMControl::ring(MMControl &channel)
{
    channel.setCommand(QStringLiteral("Play"));
    channel.setCommand(QStringLiteral("Prev"));
}

void TestMMControl::ringRightAfterOpenSoundsAndReturnsAtOnce()
{
    // Rung at once after Open, as start-up may do, before the file is loaded.
    QElapsedTimer call;
    call.start();
    auto channel = openChannel(QStringLiteral("burst.wav"));
    ring(*channel);
    QVERIFY2(call.elapsed() < 50, qPrintable(QString::number(call.elapsed())));
    QTest::qWait(700);
    const QVector<qint16> rec = recorded();
    const qsizetype start = firstAbove(rec, 0, BurstLevel);
    QVERIFY2(start >= 0, "nothing was heard");
    // Well after the burst the quiet part is still playing.
    QVERIFY(rms(rec, start + 300 * Ms, 100 * Ms) > 0.01);
}

void TestMMControl::secondRingRestartsFromTheBeginning()
{
    auto channel = openChannel(QStringLiteral("burst.wav"));
    QTRY_VERIFY(channel->isLoaded());
    ring(*channel);
    QTest::qWait(500);
    ring(*channel);
    QTest::qWait(700);
    const QVector<qsizetype> bursts = onsets(recorded(), BurstLevel, 150 * Ms);
    QCOMPARE(bursts.size(), 2);
    const double gapMs = double(bursts[1] - bursts[0]) / Ms;
    QVERIFY2(gapMs > 400 && gapMs < 650, qPrintable(QString::number(gapMs)));
}

void TestMMControl::channelsSoundTogether()
{
    auto low = openChannel(QStringLiteral("low.wav"));
    auto high = openChannel(QStringLiteral("high.wav"));
    QTRY_VERIFY(low->isLoaded() && high->isLoaded());
    ring(*low);
    QTest::qWait(150);
    ring(*high);
    QTest::qWait(800);
    const QVector<qint16> rec = recorded();
    const qsizetype start = firstAbove(rec, 0, SoundLevel);
    QVERIFY2(start >= 0, "nothing was heard");
    // A window where both should be sounding: after the second ring, before
    // the first tone ends.
    const qsizetype from = start + 300 * Ms;
    const double lowPower = goertzel(rec, from, 200 * Ms, 440);
    const double highPower = goertzel(rec, from, 200 * Ms, 1760);
    const double offPower = goertzel(rec, from, 200 * Ms, 1000);
    QVERIFY2(lowPower > 100 * offPower && highPower > 100 * offPower,
             qPrintable(QStringLiteral("440 Hz %1, 1760 Hz %2, 1000 Hz %3")
                            .arg(lowPower).arg(highPower).arg(offPower)));
}

void TestMMControl::staysSilent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("commands");
    // Rings the channel counts (rang()), the one after the commands included:
    // those asked of it while it is open.
    QTest::addColumn<int>("counted");
    const QStringList openRing{"Open", "Play", "Prev"};
    QTest::newRow("ring before Open") << "click.wav" << QStringList{"Play", "Prev"} << 0;
    QTest::newRow("ring after Close") << "click.wav" << QStringList{"Open", "Close", "Play", "Prev"} << 0;
    QTest::newRow("commands not spelt exactly")
        << "click.wav" << QStringList{"open", "OPEN", "Open ", "play", "PLAY"} << 0;
    QTest::newRow("missing file") << "no-such-bell.wav" << openRing << 2;
    QTest::newRow("empty name") << "" << openRing << 2;
    QTest::newRow("empty file") << "empty.wav" << openRing << 2;
    QTest::newRow("header without its data") << "header-only.wav" << openRing << 2;
    QTest::newRow("data cut short") << "cut-short.wav" << openRing << 2;
    QTest::newRow("text named .wav") << "text.wav" << openRing << 2;
    QTest::newRow("a folder") << "folder.wav" << openRing << 2;
}

void TestMMControl::staysSilent()
{
    QFETCH(QString, file);
    QFETCH(QStringList, commands);
    QFETCH(int, counted);
    MMControl channel;
    QSignalSpy rang(&channel, &MMControl::rang);
    channel.setFileName(file.isEmpty() ? QString() : tone(file));
    QElapsedTimer calls;
    calls.start();
    for (const QString &command : commands)
        channel.setCommand(command);
    QVERIFY2(calls.elapsed() < 100, qPrintable(QString::number(calls.elapsed())));
    QTest::qWait(500);
    // The load may finish after the commands; a ring then must still not sound.
    ring(channel);
    QTest::qWait(400);
    const qsizetype heard = firstAbove(recorded(), 0, SoundLevel);
    QVERIFY2(heard < 0, "the channel made a sound");
    QCOMPARE(rang.count(), counted);

    // A load that never ends would block this Close for good.
    auto other = openChannel(QStringLiteral("click.wav"));
    QTRY_VERIFY(other->isLoaded());
    calls.restart();
    other->setCommand(QStringLiteral("Close"));
    other.reset();
    QVERIFY2(calls.elapsed() < 100, qPrintable(QString::number(calls.elapsed())));
}

void TestMMControl::noRingIsCarriedOver_data()
{
    // Commands, with "=NAME" setting the file name and "settled" waiting
    // until the channel has read its file.
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("a ring while loading, then Close and Open again")
        << QStringList{"=click.wav", "Open", "Play", "Close", "Open"};
    QTest::newRow("a ring while a refused file loads, then another file opened")
        << QStringList{"=text.wav", "Open", "Play", "settled", "Close", "=click.wav", "Open"};
}

// A ring asked for while the channel was reading its file belongs to that
// opening: opened again, the channel is silent until it is rung, and then
// sounds.
void TestMMControl::noRingIsCarriedOver()
{
    QFETCH(QStringList, commands);
    MMControl channel;
    for (const QString &command : commands) {
        if (command.startsWith(u'='))
            channel.setFileName(tone(command.mid(1)));
        else if (command == QLatin1String("settled"))
            QTRY_VERIFY(channel.isSettled());
        else
            channel.setCommand(command);
    }
    QTRY_VERIFY(channel.isLoaded());
    QTest::qWait(400);
    QVERIFY2(firstAbove(recorded(), 0, SoundLevel) < 0, "a ring of the earlier opening sounded");
    ring(channel);
    QTest::qWait(400);
    QVERIFY2(firstAbove(recorded(), 0, BurstLevel) >= 0, "the ring after opening again was not heard");
}

void TestMMControl::everyRingSoundsPromptly()
{
    auto channel = openChannel(QStringLiteral("click.wav"));
    QTRY_VERIFY(channel->isLoaded());
    const QVector<double> latencies = ringLatencies(*m_recorder, [&] { ring(*channel); }, 20);
    QCOMPARE(latencies.size(), 20);
    const double median = medianOf(latencies);
    qInfo("Play to first sound at the sink: median %.1f ms, min %.1f ms, max %.1f ms",
          median, *std::min_element(latencies.begin(), latencies.end()),
          *std::max_element(latencies.begin(), latencies.end()));
    QVERIFY2(median < 30, qPrintable(QString::number(median)));
}

void TestMMControl::longBellHasNoDropOuts_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::newRow("event loop free") << 0;
    QTest::newRow("event loop held up twice for 300 ms") << 300;
}

// A steady two-second tone comes out without a gap, even when the thread
// that rang it is busy for longer than the stream's buffer (a slow frame, a
// slow disk): the stream must not depend on it to be fed.
void TestMMControl::longBellHasNoDropOuts()
{
    QFETCH(int, stallMs);
    QVERIFY(writeWav(tone(QStringLiteral("steady.wav")), sine(440, 2.0, 0.5)));
    auto channel = openChannel(QStringLiteral("steady.wav"));
    QTRY_VERIFY(channel->isLoaded());
    ring(*channel);
    for (int stall = 0; stall < 2; ++stall) {
        QTest::qWait(300);
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < stallMs) {
        }
    }
    QTest::qWait(2400 - 2 * (300 + stallMs));
    const QVector<qint16> rec = recorded();
    const qsizetype start = firstAbove(rec, 0, SoundLevel);
    QVERIFY2(start >= 0, "nothing was heard");
    // A sine at half scale stays below 1000 for about 2 samples at a zero
    // crossing; a drop-out is silence far longer than that.
    const qsizetype quiet = longestQuiet(rec, start, start + 1990 * Ms, 1000);
    QVERIFY2(quiet < Ms, qPrintable(QStringLiteral("%1 ms of silence").arg(double(quiet) / Ms)));
}

void TestMMControl::defaultBells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("strikes");
    QTest::newRow("bell 1, the warning") << "Tavrin-bell1.wav" << 1;
    QTest::newRow("bell 2, end of the talk") << "Tavrin-bell2.wav" << 2;
    QTest::newRow("bell 3, end of the total") << "Tavrin-bell3.wav" << 3;
}

// The shipped bells (16-bit PCM) play, are struck as
// often as their number and have died away within three seconds.
void TestMMControl::defaultBells()
{
    QFETCH(QString, file);
    QFETCH(int, strikes);
    MMControl channel;
    channel.setFileName(QStringLiteral(TAVRIN_ASSETS_DIR "/") + file);
    channel.setCommand(QStringLiteral("Open"));
    QTRY_VERIFY(channel.isLoaded());
    ring(channel);
    QTest::qWait(3300);
    const QVector<qint16> rec = recorded();
    const qsizetype start = firstAbove(rec, 0, SoundLevel);
    QVERIFY2(start >= 0, "nothing was heard");
    QCOMPARE(strikeCount(rec), strikes);
    QVERIFY2(firstAbove(rec, start + 3000 * Ms, SoundLevel) < 0, "still sounding after 3 s");
}

void TestMMControl::playsEveryFormatOfABell_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("8-bit mono at 8000 Hz") << bell({1, 1, 8000, 8});
    QTest::newRow("16-bit stereo at 48000 Hz") << bell({1, 2, 48000, 16});
    QTest::newRow("24-bit mono at 96000 Hz") << bell({1, 1, 96000, 24});
    QTest::newRow("32-bit float stereo at 192000 Hz") << bell({3, 2, 192000, 32});
    const Encoding wide{1, 2, 44100, 24};
    QTest::newRow("24-bit stereo in an extensible header")
        << riff(extensibleFmt(wide) + chunk("data", toneSamples(wide, 0.4)));
    const Encoding plain{1, 1, 22050, 16};
    QTest::newRow("odd-sized chunks before and between")
        << riff(chunk("LIST", "abc") + fmt(plain) + chunk("fact", "x")
                + chunk("data", toneSamples(plain, 0.4)));
}

// Each format a bell can be comes out as the tone it holds: a decoding
// fault (bytes out of order, 8-bit samples taken as signed, a wrong rate)
// would give noise or another pitch.
void TestMMControl::playsEveryFormatOfABell()
{
    QFETCH(QByteArray, bytes);
    QFile file(tone(QStringLiteral("format.wav")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    auto channel = openChannel(QStringLiteral("format.wav"));
    QTRY_VERIFY(channel->isSettled());
    QCOMPARE(channel->refusal(), wav::Refusal::None);
    ring(*channel);
    QTest::qWait(600);
    const QVector<qint16> rec = recorded();
    const qsizetype start = firstAbove(rec, 0, SoundLevel);
    QVERIFY2(start >= 0, "nothing was heard");
    const double pitch = goertzel(rec, start + 50 * Ms, 200 * Ms, 1000);
    const double off = goertzel(rec, start + 50 * Ms, 200 * Ms, 1370);
    QVERIFY2(pitch > 0.02 && pitch > 100 * off,
             qPrintable(QStringLiteral("1000 Hz %1, 1370 Hz %2").arg(pitch).arg(off)));
}

void TestMMControl::refusesHostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize"); // the file is grown to this with zeros
    QTest::addColumn<wav::Refusal>("refusal");
    using R = wav::Refusal;
    const Encoding ok;
    const QByteArray data = chunk("data", toneSamples(ok, 0.2));
    auto withRate = [&](quint32 rate) { return riff(fmt({1, 1, rate, 16}) + data); };
    QTest::newRow("rate 0 Hz") << withRate(0) << qint64(0) << R::Rate;
    QTest::newRow("rate 1 Hz") << withRate(1) << qint64(0) << R::Rate;
    QTest::newRow("rate 49 Hz") << withRate(49) << qint64(0) << R::Rate;
    QTest::newRow("rate 7999 Hz") << withRate(7999) << qint64(0) << R::Rate;
    QTest::newRow("rate 192001 Hz") << withRate(192001) << qint64(0) << R::Rate;
    QTest::newRow("rate 4294967295 Hz") << withRate(0xFFFFFFFF) << qint64(0) << R::Rate;
    auto withChannels = [&](quint32 channels) { return riff(fmt({1, channels, 44100, 16}) + data); };
    QTest::newRow("no channels") << withChannels(0) << qint64(0) << R::Channels;
    QTest::newRow("3 channels") << withChannels(3) << qint64(0) << R::Channels;
    QTest::newRow("65535 channels") << withChannels(65535) << qint64(0) << R::Channels;
    auto withBits = [&](quint16 tag, quint16 bits) { return riff(fmt({tag, 1, 44100, bits}) + data); };
    QTest::newRow("0 bits") << withBits(1, 0) << qint64(0) << R::Bits;
    QTest::newRow("12 bits") << withBits(1, 12) << qint64(0) << R::Bits;
    QTest::newRow("32-bit integers") << withBits(1, 32) << qint64(0) << R::Bits;
    QTest::newRow("64 bits") << withBits(1, 64) << qint64(0) << R::Bits;
    QTest::newRow("64-bit float") << withBits(3, 64) << qint64(0) << R::Bits;
    QTest::newRow("frame size not channels times sample size")
        << riff(fmt(ok, 3) + data) << qint64(0) << R::Bits;
    QTest::newRow("format tag 0") << withBits(0, 16) << qint64(0) << R::Encoding;
    QTest::newRow("ADPCM") << withBits(2, 4) << qint64(0) << R::Encoding;
    QTest::newRow("MPEG layer 3") << withBits(0x55, 0) << qint64(0) << R::Encoding;
    QTest::newRow("extensible with an unknown sub-format")
        << riff(extensibleFmt(ok, false) + data) << qint64(0) << R::Encoding;
    QTest::newRow("format chunk of 14 bytes")
        << riff(chunk("fmt ", fmt(ok).mid(8, 14)) + data) << qint64(0) << R::NoFormat;
    QTest::newRow("format chunk claiming 4 GiB")
        << riff(chunk("fmt ", fmt(ok).mid(8), 0xFFFFFFFF) + data) << qint64(0) << R::BadChunks;
    QTest::newRow("data before the format") << riff(data + fmt(ok)) << qint64(0) << R::NoFormat;
    QTest::newRow("no format chunk") << riff(data) << qint64(0) << R::NoFormat;
    QTest::newRow("no data chunk") << riff(fmt(ok)) << qint64(0) << R::NoData;
    QTest::newRow("empty data chunk") << riff(fmt(ok) + chunk("data", {})) << qint64(0) << R::NoData;
    QTest::newRow("data shorter than one frame")
        << riff(fmt({1, 2, 44100, 16}) + chunk("data", "abc")) << qint64(0) << R::NoData;
    QTest::newRow("data chunk claiming 4 GiB")
        << riff(fmt(ok) + chunk("data", toneSamples(ok, 0.2), 0xFFFFFFFF)) << qint64(0) << R::BadChunks;
    QTest::newRow("data cut to half its size")
        << riff(fmt(ok) + chunk("data", toneSamples(ok, 0.1), 2 * 8820)) << qint64(0) << R::BadChunks;
    QTest::newRow("a chunk before the data claiming more than the file")
        << riff(fmt(ok) + chunk("LIST", "ab", 1000000) + data) << qint64(0) << R::BadChunks;
    QTest::newRow("a hundred empty chunks before the data")
        << riff(fmt(ok) + chunk("JUNK", {}).repeated(100) + data) << qint64(0) << R::BadChunks;
    QTest::newRow("exactly ten minutes is a bell")
        << riff(fmt({1, 1, 8000, 8}) + chunk("data", {}, 8000 * 600)) << qint64(8000 * 600 + 44)
        << R::None;
    QTest::newRow("more than ten minutes")
        << riff(fmt({1, 1, 8000, 8}) + chunk("data", {}, 8000 * 600 + 1)) << qint64(8000 * 600 + 1 + 44)
        << R::TooLong;
    QTest::newRow("49 MiB of empty chunks") << riff(fmt(ok)) << qint64(49) * 1024 * 1024 << R::BadChunks;
    QTest::newRow("100 MB of empty chunks") << riff(fmt(ok)) << qint64(100'000'000) << R::TooLarge;
    QTest::newRow("RIFF of another kind") << QByteArray("RIFF\x04\0\0\0AVI ") + fmt(ok) + data
                                          << qint64(0) << R::NotWave;
    QTest::newRow("only the word RIFF") << QByteArray("RIFF") << qint64(0) << R::NotWave;
#ifdef Q_OS_UNIX
    QTest::newRow("a FIFO named .wav") << QByteArray() << qint64(-1) << R::NotAFile;
#endif
}

// Hostile files are refused before any of their sound is decoded (a file
// just at a limit is taken), and
// neither opening nor ringing holds up the caller or the event loop.
void TestMMControl::refusesHostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(wav::Refusal, refusal);
    const QString path = tone(QStringLiteral("hostile.wav"));
    QFile::remove(path);
    if (sparseSize < 0) {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        if (sparseSize > bytes.size())
            QVERIFY(file.resize(sparseSize));
    }
    TickWatch clock(20);
    QElapsedTimer calls;
    calls.start();
    auto channel = openChannel(QStringLiteral("hostile.wav"));
    ring(*channel);
    QVERIFY2(calls.elapsed() < 50, qPrintable(QString::number(calls.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(channel->isSettled(), 3000);
    QCOMPARE(channel->refusal(), refusal);
    QCOMPARE(channel->isLoaded(), refusal == wav::Refusal::None);
    if (channel->isLoaded()) {
        channel->setCommand(QStringLiteral("Close"));
        return; // a file at a limit, taken: nothing to hear in it
    }
    ring(*channel);
    QTest::qWait(300);
    QVERIFY2(firstAbove(recorded(), 0, SoundLevel) < 0, "the channel made a sound");
    channel->setCommand(QStringLiteral("Close"));
    QVERIFY2(clock.longestGapMs() < 200, qPrintable(QString::number(clock.longestGapMs())));
    QFile::remove(path);
}

// Rings as fast as the channel takes them: no abort in the sound library,
// no memory that stays with each ring, and the channel still sounds
// afterwards.
void TestMMControl::hundredThousandRingsKeepMemoryFlat()
{
    auto channel = openChannel(QStringLiteral("click.wav"));
    QTRY_VERIFY(channel->isLoaded());
    // A QSignalSpy would keep a record of every ring: count them instead.
    int rang = 0;
    connect(channel.get(), &MMControl::rang, this, [&rang] { ++rang; });
    // The first hundred thousand rings are the warm-up: while they come
    // faster than the server takes them, the connection's shared memory
    // fills up to what such a storm needs. Past that, nothing may stay.
    const StormMemory memory = ringStorm([&] { ring(*channel); }, 200'000, 100'000);
    qInfo("200000 rings in %lld ms; resident memory after 100000 rings %ld kB, after 200000 %ld kB",
          memory.ms, memory.warmKb, memory.endKb);
    QCOMPARE(rang, 200'000);
    QVERIFY(memory.warmKb > 0);
    QVERIFY2(memory.endKb - memory.warmKb <= 64, qPrintable(QString::number(memory.endKb - memory.warmKb)));
    QTRY_VERIFY_WITH_TIMEOUT(endsQuiet(m_recorder->samples()), 2000);
    m_mark = m_recorder->mark();
    ring(*channel);
    QTest::qWait(400);
    QVERIFY2(firstAbove(recorded(), 0, BurstLevel) >= 0, "the ring after the storm was not heard");
}

QTEST_GUILESS_MAIN(TestMMControl)
#include "tst_mmcontrol.moc"
