#include "mmcontrol.h"

#include <algorithm>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
    void everyRingSoundsPromptly();
    void defaultBells_data();
    void defaultBells();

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
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("PULSE_SERVER is not set: the sound tests need the private PulseAudio "
              "server with the null sink \"bells\" that scripts/test.sh starts");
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
    const QStringList openRing{"Open", "Play", "Prev"};
    QTest::newRow("ring before Open") << "click.wav" << QStringList{"Play", "Prev"};
    QTest::newRow("ring after Close") << "click.wav" << QStringList{"Open", "Close", "Play", "Prev"};
    QTest::newRow("commands not spelt exactly")
        << "click.wav" << QStringList{"open", "OPEN", "Open ", "play", "PLAY"};
    QTest::newRow("missing file") << "no-such-bell.wav" << openRing;
    QTest::newRow("empty name") << "" << openRing;
    QTest::newRow("empty file") << "empty.wav" << openRing;
    QTest::newRow("header without its data") << "header-only.wav" << openRing;
    QTest::newRow("data cut short") << "cut-short.wav" << openRing;
    QTest::newRow("text named .wav") << "text.wav" << openRing;
    QTest::newRow("a folder") << "folder.wav" << openRing;
}

void TestMMControl::staysSilent()
{
    QFETCH(QString, file);
    QFETCH(QStringList, commands);
    MMControl channel;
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

    // A load that never ends would block this Close for good.
    auto other = openChannel(QStringLiteral("click.wav"));
    QTRY_VERIFY(other->isLoaded());
    calls.restart();
    other->setCommand(QStringLiteral("Close"));
    other.reset();
    QVERIFY2(calls.elapsed() < 100, qPrintable(QString::number(calls.elapsed())));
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
    QVERIFY2(median < 100, qPrintable(QString::number(median)));
}

void TestMMControl::defaultBells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("strikes");
    QTest::newRow("bell 1, the warning") << "Tavrin-bell1.wav" << 1;
    QTest::newRow("bell 2, end of the talk") << "Tavrin-bell2.wav" << 2;
    QTest::newRow("bell 3, end of the total") << "Tavrin-bell3.wav" << 3;
}

// The shipped bells play through QSoundEffect (16-bit PCM), are struck as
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

QTEST_GUILESS_MAIN(TestMMControl)
#include "tst_mmcontrol.moc"
