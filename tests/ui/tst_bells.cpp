#include "fonts.h"
#include "formfixture.h"
#include "soundprobe.h"

#include <QFile>
#include <QMessageBox>

using namespace soundprobe;

// The window's bells reach the sound server: each cue second of a run rings
// its own channel, heard at the null sink, and a missing file is silent.
class TestBells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cueSecondsRingTheirChannels_data();
    void cueSecondsRingTheirChannels();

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
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("PULSE_SERVER is not set: run through scripts/test.sh, which starts the sound server");
    installFontSubstitutions();
    m_recorder = std::make_unique<MonitorRecorder>();
    QVERIFY2(m_recorder->start(), qPrintable(m_recorder->errorString()));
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

QTEST_MAIN(TestBells)
#include "tst_bells.moc"
