#include <memory>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "mmcontrol.h"
#include "soundprobe.h"

// Runs with PULSE_SERVER naming a socket where no server listens: a bell
// channel must then stay silent without blocking the caller or the event loop.
class TestNoServer : public QObject
{
    Q_OBJECT

private slots:
    void channelNeitherBlocksNorFails();
};

void TestNoServer::channelNeitherBlocksNorFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(soundprobe::writeWav(file, soundprobe::sine(880, 0.3, 0.5)));

    soundprobe::TickWatch clock(100);

    QElapsedTimer calls;
    calls.start();
    MMControl channel;
    channel.setFileName(file);
    channel.setCommand(QStringLiteral("Open"));
    QVERIFY2(calls.elapsed() < 200, qPrintable(QString::number(calls.elapsed())));
    QTest::qWait(300);
    for (int ring = 0; ring < 3; ++ring) {
        calls.restart();
        channel.setCommand(QStringLiteral("Play"));
        channel.setCommand(QStringLiteral("Prev"));
        QVERIFY2(calls.elapsed() < 50, qPrintable(QString::number(calls.elapsed())));
        QTest::qWait(300);
    }
    calls.restart();
    channel.setCommand(QStringLiteral("Close"));
    QVERIFY2(calls.elapsed() < 50, qPrintable(QString::number(calls.elapsed())));
    QCOMPARE(channel.state(), MMControl::State::Closed);
    // 1.2 s of waiting: a blocked event loop would have lost most ticks.
    QVERIFY2(clock.ticks() >= 9, qPrintable(QString::number(clock.ticks())));
}

QTEST_GUILESS_MAIN(TestNoServer)
#include "tst_noserver.moc"
