#include "fonts.h"
#include "formfixture.h"
#include "soundprobe.h"

#include "mmcontrol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <utility>

using namespace soundprobe;

// The window's bells: each cue second of a run asks its own channel to ring
// (seen on the channels, with or without a sound server), and the rings
// reach the sound server, heard at the null sink, with a missing file silent.
class TestBells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cueSecondsAskTheirChannels_data();
    void cueSecondsAskTheirChannels();
    void cueSecondsRingTheirChannels_data();
    void cueSecondsRingTheirChannels();
    void hostileBellFilesHoldNothingUp();

private:
    QString heardAtNextTick(FormFixture &f);
    std::unique_ptr<MonitorRecorder> m_recorder;
};

namespace {

struct Tone
{
    const char *file;
    double frequency;
};
const Tone Tones[] = {{"low.wav", 440}, {"mid.wav", 880}, {"high.wav", 1760}};

} // namespace

void TestBells::initTestCase()
{
    installFontSubstitutions();
}

void TestBells::cueSecondsAskTheirChannels_data()
{
    QTest::addColumn<int>("talk");
    QTest::addColumn<int>("discussion");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("channels");
    QTest::newRow("419 s: none") << 8 << 2 << 419 << QVector<int>{};
    QTest::newRow("420 s (7:00): bell 1, the warning") << 8 << 2 << 420 << QVector<int>{1};
    QTest::newRow("480 s (8:00): bell 2, end of the talk") << 8 << 2 << 480 << QVector<int>{2};
    QTest::newRow("481 s: none") << 8 << 2 << 481 << QVector<int>{};
    QTest::newRow("600 s (10:00): bell 3, end of the total") << 8 << 2 << 600 << QVector<int>{3};
    QTest::newRow("660 s (11:00): bell 3 again") << 8 << 2 << 660 << QVector<int>{3};
    QTest::newRow("661 s: none") << 8 << 2 << 661 << QVector<int>{};
    // A talk of an hour: the bells past the hour ring at their seconds.
    QTest::newRow("60 + 10, 3540 s (59:00): bell 1") << 60 << 10 << 3540 << QVector<int>{1};
    QTest::newRow("60 + 10, 3600 s (60:00): bell 2") << 60 << 10 << 3600 << QVector<int>{2};
    QTest::newRow("60 + 10, 4200 s (70:00): bell 3") << 60 << 10 << 4200 << QVector<int>{3};
    QTest::newRow("60 + 10, 4260 s (71:00): bell 3 again") << 60 << 10 << 4260 << QVector<int>{3};
}

// With the durations given (the start-up values or typed in), the tick that
// shows `count` rings exactly the channels given, once each.
void TestBells::cueSecondsAskTheirChannels()
{
    QFETCH(int, talk);
    QFETCH(int, discussion);
    QFETCH(int, count);
    QFETCH(QVector<int>, channels);
    FormFixture f;
    f.start();
    if (talk != 8 || discussion != 2) {
        f.typeInto("Text1", QString::number(talk), true);
        f.typeInto("Text2", QString::number(discussion), true);
        f.click("Check1"); // emptying the talk box took the warning off
    }
    f.click("Command1");
    f.ticks(count);
    QVector<int> rang;
    const char *names[] = {"MMControl1", "MMControl2", "MMControl3"};
    for (int n = 1; n <= 3; ++n) {
        auto *channel = f.find<MMControl>(names[n - 1]);
        QCOMPARE(channel->state(), MMControl::State::Open);
        connect(channel, &MMControl::rang, this, [&rang, n] { rang.append(n); });
    }
    f.ticks(1);
    QCOMPARE(rang, channels);
}

// Ticks once and names the tone the sink played in the next half second.
QString TestBells::heardAtNextTick(FormFixture &f)
{
    const qsizetype mark = m_recorder->mark();
    f.ticks(1);
    QTest::qWait(500);
    const QVector<qint16> s = m_recorder->since(mark);
    for (const Tone &tone : Tones) {
        if (goertzel(s, 0, s.size(), tone.frequency) > 0.005)
            return QString::fromLatin1(tone.file);
    }
    return rms(s, 0, s.size()) > 100 ? QStringLiteral("noise") : QString();
}

void TestBells::cueSecondsRingTheirChannels_data()
{
    QTest::addColumn<QByteArray>("file2");
    QTest::addColumn<QString>("talkEnd");
    QTest::newRow("all three bells") << QByteArray("mid.wav") << QStringLiteral("mid.wav");
    QTest::newRow("bell 2 missing: silent, no message") << QByteArray("gone.wav") << QString();
}

void TestBells::cueSecondsRingTheirChannels()
{
    TAVRIN_REQUIRE_SOUND_SERVER();
    if (!m_recorder) {
        m_recorder = std::make_unique<MonitorRecorder>();
        QVERIFY2(m_recorder->start(), qPrintable(m_recorder->errorString()));
    }
    QFETCH(QByteArray, file2);
    QFETCH(QString, talkEnd);
    FormFixture f;
    for (const Tone &tone : Tones)
        QVERIFY(writeWav(f.dir() + '/' + tone.file, sine(tone.frequency, 0.3, 0.5)));
    QFile settings(f.dir() + "/Tavrin.cfg");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("8,2,1\r\n0\r\nlow.wav\r\n" + file2 + "\r\nhigh.wav\r\nA\r\nB\r\nC\r\nD\r\n");
    settings.close();
    f.start();
    QTest::qWait(300); // the channels load their files
    f.click("Command1");

    f.ticks(420);
    QCOMPARE(heardAtNextTick(f), QStringLiteral("low.wav")); // 7:00
    f.ticks(59);
    QCOMPARE(heardAtNextTick(f), talkEnd);                   // 8:00
    QCOMPARE(heardAtNextTick(f), QString());                 // 8:01
    f.ticks(118);
    QCOMPARE(heardAtNextTick(f), QStringLiteral("high.wav")); // 10:00
    f.ticks(59);
    QCOMPARE(heardAtNextTick(f), QStringLiteral("high.wav")); // 11:00, and every minute on
    QCOMPARE(f.text("Label15"), QStringLiteral(" 1D"));
    QVERIFY(!f.form().findChild<QMessageBox *>());
}

// Bell files that once froze the window at start-up for many seconds (a huge
// file of empty chunks) or killed it at the first ring (a rate under 50 Hz):
// the window is up at once, the channels refuse them, and the run goes on.
void TestBells::hostileBellFilesHoldNothingUp()
{
    FormFixture f;
    auto write = [&f](const char *name, const QByteArray &bytes, qint64 size) {
        QFile file(f.dir() + '/' + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
            && file.resize(std::max<qint64>(size, bytes.size()));
    };
    // RIFF/WAVE and a 16-bit mono format chunk at `rate`; zeros after it
    // read as empty chunks.
    auto header = [](quint32 rate) {
        QByteArray h("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
        for (quint32 v : {rate, rate * 2})
            for (int i = 0; i < 4; ++i)
                h.append(char((v >> (8 * i)) & 0xFF));
        h.append("\x02\0\x10\0data\x10\0\0\0", 12);
        return h;
    };
    QVERIFY(write("rate49.wav", header(49) + QByteArray(16, '\x40'), 0));
    QVERIFY(write("chunks.wav", header(44100).left(36), 49 * 1024 * 1024));
    QVERIFY(write("huge.wav", header(44100).left(36), 100'000'000));
    QFile settings(f.dir() + "/Tavrin.cfg");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("8,2,1\r\n0\r\nrate49.wav\r\nchunks.wav\r\nhuge.wav\r\nA\r\nB\r\nC\r\nD\r\n");
    settings.close();

    QElapsedTimer started;
    started.start();
    f.start();
    QVERIFY2(started.elapsed() < 1000, qPrintable(QString::number(started.elapsed())));
    const std::pair<const char *, wav::Refusal> refused[] = {{"MMControl1", wav::Refusal::Rate},
                                                             {"MMControl2", wav::Refusal::BadChunks},
                                                             {"MMControl3", wav::Refusal::TooLarge}};
    for (const auto &[name, refusal] : refused) {
        auto *channel = f.find<MMControl>(name);
        QTRY_VERIFY(channel->isSettled());
        QCOMPARE(channel->refusal(), refusal);
    }
    f.click("Command1");
    f.ticks(661); // rings bells 1, 2 and 3 on the way
    QCOMPARE(f.text("Label3"), QStringLiteral("11:00"));
    QVERIFY(!f.form().findChild<QMessageBox *>());
}

QTEST_MAIN(TestBells)
#include "tst_bells.moc"
