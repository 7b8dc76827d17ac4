/*
 * Checks that the inhibitor, used with no session bus to reach, reports itself as not inhibited
 * and gets through repeated requests, a release and its destruction within one second.
 */
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QtTest>

#include "screensaverinhibitor.h"

// Runs with DBUS_SESSION_BUS_ADDRESS naming a socket where no bus listens.
class TestNoBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inhibitorStaysQuiet();
};

void TestNoBus::initTestCase()
{
    QVERIFY2(!QDBusConnection::sessionBus().isConnected(),
             "a session bus answered: this test needs none");
}

void TestNoBus::inhibitorStaysQuiet()
{
    QElapsedTimer elapsed;
    elapsed.start();
    {
        // The inner scope puts the destructor, reached with a request not yet released, inside the
        // measured time.
        ScreenSaverInhibitor inhibitor;
        inhibitor.inhibit(QStringLiteral("talk"));
        inhibitor.inhibit(QStringLiteral("talk"));
        QVERIFY(!inhibitor.isInhibited());
        inhibitor.release();
        inhibitor.inhibit(QStringLiteral("talk"));
    }
    QVERIFY2(elapsed.elapsed() < 1000, "the inhibitor waited for a bus");
}

QTEST_GUILESS_MAIN(TestNoBus)
#include "tst_nobus.moc"
