#include <memory>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "mmcontrol.h"
#include "privateserver.h"
#include "soundprobe.h"

using namespace soundprobe;

namespace {

constexpr int Loud = 8000;

} // namespace

// The bell channel across what happens to a conference laptop's sound during
// a day: the default output changes, the sound server goes away and comes
// back. Each time, the next ring must sound where the system now plays.
class TestSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheNewDefaultOutput();
    void soundsAgainOnceTheServerIsBack();

private:
    // Rings once and tells whether `sink` sounded it loudly.
    bool heardAt(const QString &sink);

    std::unique_ptr<PrivateServer> m_server;
    QTemporaryDir m_files;
    std::unique_ptr<MMControl> m_channel;
};

void TestSoundServer::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        if (soundRequired())
            QFAIL("pulseaudio and parec are needed (TAVRIN_REQUIRE_SOUND is set)");
        qWarning("*** SOUND SERVER TESTS SKIPPED: pulseaudio or parec is missing. ***");
        QSKIP("no pulseaudio");
    }
    m_server = std::make_unique<PrivateServer>();
    m_server->useForThisProcess();
    // The rings go where the server's default is, not to a sink named here.
    qunsetenv("PULSE_SINK");
    QVERIFY(m_server->start());

    const QString tone = m_files.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(tone, sine(1000, 0.3, 0.8)));
    m_channel = std::make_unique<MMControl>();
    m_channel->setFileName(tone);
    m_channel->setCommand(QStringLiteral("Open"));
    QTRY_VERIFY(m_channel->isLoaded());
    QVERIFY(heardAt(QStringLiteral("bells")));
}

void TestSoundServer::cleanupTestCase()
{
    m_channel.reset();
    if (m_server)
        m_server->kill();
}

bool TestSoundServer::heardAt(const QString &sink)
{
    MonitorRecorder recorder;
    if (!recorder.start(5000, sink)) {
        qWarning("%s", qPrintable(recorder.errorString()));
        return false;
    }
    QTest::qWait(100);
    const qsizetype mark = recorder.mark();
    m_channel->setCommand(QStringLiteral("Play"));
    m_channel->setCommand(QStringLiteral("Prev"));
    QTest::qWait(600);
    recorder.mark();
    return firstAbove(recorder.since(mark), 0, Loud) >= 0;
}

void TestSoundServer::followsTheNewDefaultOutput()
{
    QVERIFY(PrivateServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=projector")}));
    QVERIFY(PrivateServer::pactl({QStringLiteral("set-default-sink"), QStringLiteral("projector")}));
    QVERIFY2(heardAt(QStringLiteral("projector")), "the ring was not heard at the new default");
    QVERIFY2(!heardAt(QStringLiteral("bells")), "the ring still went to the old output");
}

// Killed as a bell is due and started again four seconds later: the channel
// tells that it cannot sound while the server is away, tries again by
// itself, and the next ring after the server is back is heard.
void TestSoundServer::soundsAgainOnceTheServerIsBack()
{
    QSignalSpy audible(m_channel.get(), &MMControl::audibleChanged);
    m_server->kill();
    TickWatch clock(100);
    QElapsedTimer away;
    away.start();
    for (int ring = 0; ring < 3; ++ring) {
        QElapsedTimer call;
        call.start();
        m_channel->setCommand(QStringLiteral("Play"));
        m_channel->setCommand(QStringLiteral("Prev"));
        QVERIFY2(call.elapsed() < 50, qPrintable(QString::number(call.elapsed())));
        QTest::qWait(400);
    }
    QVERIFY(!m_channel->isAudible());
    QCOMPARE(audible.count(), 1);
    QCOMPARE(audible.at(0).at(0).toBool(), false);
    QTest::qWait(int(4000 - away.elapsed()));
    // While the server was away the clock kept its ticks.
    QVERIFY2(clock.ticks() >= away.elapsed() / 100 - 2, qPrintable(QString::number(clock.ticks())));
    QVERIFY2(clock.longestGapMs() < 200, qPrintable(QString::number(clock.longestGapMs())));

    QVERIFY(m_server->start());
    // Found again without a ring to prompt it.
    QTRY_VERIFY_WITH_TIMEOUT(m_channel->isAudible(), 5000);
    QCOMPARE(audible.count(), 2);
    QVERIFY2(heardAt(QStringLiteral("bells")), "the first ring after the server came back was not heard");
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
