#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include "loopwatch.h"
#include "screensaverinhibitor.h"

// A session bus that takes the connection and never answers, as a hung bus
// daemon does: the inhibitor's requests wait for it away from the thread
// that runs the clock.
class TestHungBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theClockRunsWhileTheBusHangs();

private:
    QTemporaryDir m_dir;
    QLocalServer m_bus; // listens, and never reads what it is sent
};

void TestHungBus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    QVERIFY(m_bus.listen(socket));
    // Before anything in this process has talked to a session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
}

void TestHungBus::theClockRunsWhileTheBusHangs()
{
    QElapsedTimer asked;
    asked.start();
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>();
    inhibitor->inhibit(QStringLiteral("talk"));
    inhibitor->release();
    inhibitor->inhibit(QStringLiteral("talk"));
    QVERIFY2(asked.elapsed() < 200, qPrintable(QStringLiteral("inhibit took %1 ms").arg(asked.elapsed())));
    const qint64 gap = longestGapWhileRunning(1500);
    QVERIFY2(gap < 250, qPrintable(QStringLiteral("the clock's thread stood still for %1 ms").arg(gap)));
    QVERIFY(!inhibitor->isInhibited());

    QElapsedTimer closing;
    closing.start();
    inhibitor->release();
    inhibitor.reset();
    QVERIFY2(closing.elapsed() < 200, qPrintable(QStringLiteral("releasing took %1 ms").arg(closing.elapsed())));
}

QTEST_GUILESS_MAIN(TestHungBus)
#include "tst_hungbus.moc"
