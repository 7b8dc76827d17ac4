#include <csignal>
#include <memory>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "loopwatch.h"
#include "mmcontrol.h"
#include "privateserver.h"
#include "soundprobe.h"

using namespace soundprobe;

// A sound server that stops answering (stopped with SIGSTOP) before this
// process has ever talked to it, as a hung PulseAudio does: the bells wait
// for it on their own threads, and the thread that runs the clock never
// does, neither when a channel opens its output and rings nor when it is
// closed. Each test function is its own first contact, so there is one.
class TestHungServer : public QObject
{
    Q_OBJECT

private slots:
    void theClockRunsWhileTheServerHangs();
};

void TestHungServer::theClockRunsWhileTheServerHangs()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        if (soundRequired())
            QFAIL("pulseaudio is needed (TAVRIN_REQUIRE_SOUND is set)");
        qWarning("*** HUNG SOUND SERVER TEST SKIPPED: pulseaudio is missing. ***");
        QSKIP("no pulseaudio");
    }
    PrivateServer server;
    server.useForThisProcess();
    QVERIFY(server.start());
    QTemporaryDir files;
    const QString tone = files.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(tone, sine(1000, 0.3, 0.8)));

    QVERIFY(::kill(pid_t(server.processId()), SIGSTOP) == 0);
    const auto resume = qScopeGuard([&server] {
        ::kill(pid_t(server.processId()), SIGCONT);
        server.kill();
    });
    auto channel = std::make_unique<MMControl>();
    channel->setFileName(tone);
    channel->setCommand(QStringLiteral("Open"));
    // The output opens half a second after loading; rings come before and after.
    bool rang = false;
    const qint64 gap = longestGapWhileRunning(2500, [&](qint64 now) {
        if ((now > 200 && !rang) || (now > 1500 && rang)) {
            channel->setCommand(QStringLiteral("Play"));
            rang = now <= 1500;
        }
    });
    QVERIFY2(gap < 250, qPrintable(QStringLiteral("the clock's thread stood still for %1 ms").arg(gap)));

    QElapsedTimer closing;
    closing.start();
    channel->setCommand(QStringLiteral("Close"));
    channel.reset();
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QStringLiteral("closing took %1 ms").arg(closing.elapsed())));
}

QTEST_GUILESS_MAIN(TestHungServer)
#include "tst_hungserver.moc"
