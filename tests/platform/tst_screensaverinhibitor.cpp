#include <memory>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QtTest>

#include "fakescreensaver.h"
#include "screensaverinhibitor.h"

// Runs on a private session bus (dbus-run-session) where FakeScreenSaver
// plays the desktop's org.freedesktop.ScreenSaver.
class TestScreenSaverInhibitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inhibitAndReleaseUseOneCookie();
    void releaseWithoutInhibitSendsNothing();
    void lateReply_data();
    void lateReply();
    void unavailableService_data();
    void unavailableService();

private:
    QStringList log() const;
    QString inhibitCall(const QString &reason) const;

    FakeScreenSaver m_fake;
};

QStringList TestScreenSaverInhibitor::log() const
{
    QStringList lines;
    for (const FakeScreenSaver::Call &call : m_fake.calls()) {
        QStringList arguments;
        for (const QVariant &argument : call.arguments)
            arguments << argument.toString();
        lines << call.method + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return lines;
}

QString TestScreenSaverInhibitor::inhibitCall(const QString &reason) const
{
    return QStringLiteral("Inhibit(%1, %2)").arg(QCoreApplication::applicationName(), reason);
}

void TestScreenSaverInhibitor::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run this test under dbus-run-session");
    QVERIFY(m_fake.start());
    // The first requests of the process wait for the inhibitors' connection,
    // made on a thread of its own; from then on requests go out at once,
    // which the barriers of the tests below rely on. Every inhibitor that
    // asked meanwhile is served once the connection is there, with what it
    // wants by then: a Start, Stop and Continue before it, one Inhibit with
    // the last reason; a Start and Stop before it, nothing.
    QVERIFY(m_fake.registerName());
    {
        ScreenSaverInhibitor first;
        ScreenSaverInhibitor second;
        ScreenSaverInhibitor stopped;
        first.inhibit(QStringLiteral("first"));
        second.inhibit(QStringLiteral("second"));
        second.release();
        second.inhibit(QStringLiteral("second, continued"));
        stopped.inhibit(QStringLiteral("stopped"));
        stopped.release();
        QTRY_VERIFY_WITH_TIMEOUT(first.isInhibited() && second.isInhibited(), 5000);
        QVERIFY(m_fake.settle());
        QStringList calls = log();
        calls.sort();
        QCOMPARE(calls, (QStringList{inhibitCall(QStringLiteral("first")),
                                     inhibitCall(QStringLiteral("second, continued"))}));
        QVERIFY(!stopped.isInhibited());
    }
    QVERIFY(m_fake.settle());
    m_fake.unregisterName();
}

void TestScreenSaverInhibitor::init()
{
    QVERIFY(m_fake.registerName());
    m_fake.setMode(FakeScreenSaver::Mode::Answer);
    m_fake.clearCalls();
}

void TestScreenSaverInhibitor::cleanup()
{
    // What an inhibitor sent as it was destroyed must not reach the next test.
    QVERIFY(m_fake.settle());
    m_fake.unregisterName();
}

void TestScreenSaverInhibitor::inhibitAndReleaseUseOneCookie()
{
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>();
    inhibitor->inhibit(QStringLiteral("発表の計時中"));
    inhibitor->inhibit(QStringLiteral("twice"));
    QVERIFY(m_fake.settle());
    QCOMPARE(log(), QStringList{inhibitCall(QStringLiteral("発表の計時中"))});
    QVERIFY(inhibitor->isInhibited());

    inhibitor->release();
    QVERIFY(!inhibitor->isInhibited());
    inhibitor->release();
    QVERIFY(m_fake.settle());
    QCOMPARE(log().mid(1), QStringList{QStringLiteral("UnInhibit(7001)")});

    // A second run inhibits afresh, and destroying the inhibitor releases it.
    inhibitor->inhibit(QStringLiteral("again"));
    QVERIFY(m_fake.settle());
    QVERIFY(inhibitor->isInhibited());
    inhibitor.reset();
    QVERIFY(m_fake.settle());
    QCOMPARE(log().mid(2), (QStringList{inhibitCall(QStringLiteral("again")),
                                        QStringLiteral("UnInhibit(7002)")}));
}

void TestScreenSaverInhibitor::releaseWithoutInhibitSendsNothing()
{
    {
        ScreenSaverInhibitor inhibitor;
        inhibitor.release();
        QVERIFY(!inhibitor.isInhibited());
    }
    QVERIFY(m_fake.settle());
    QCOMPARE(log(), QStringList{});
}

void TestScreenSaverInhibitor::lateReply_data()
{
    QTest::addColumn<bool>("inhibitAgain");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("a reply after release is withdrawn at once")
        << false << false
        << QStringList{inhibitCall(QStringLiteral("talk")), QStringLiteral("UnInhibit(41)")};
    QTest::newRow("inhibit again before the reply keeps it, without a second call")
        << true << true << QStringList{inhibitCall(QStringLiteral("talk"))};
}

void TestScreenSaverInhibitor::lateReply()
{
    QFETCH(bool, inhibitAgain);
    QFETCH(bool, held);
    QFETCH(QStringList, calls);

    m_fake.setMode(FakeScreenSaver::Mode::HoldBack);
    ScreenSaverInhibitor inhibitor;
    QElapsedTimer elapsed;
    elapsed.start();
    inhibitor.inhibit(QStringLiteral("talk"));
    QVERIFY2(elapsed.elapsed() < 1000, "inhibit() waited for the answer");
    QTRY_VERIFY(m_fake.holdingBack());
    QVERIFY(!inhibitor.isInhibited());

    inhibitor.release();
    if (inhibitAgain)
        inhibitor.inhibit(QStringLiteral("talk"));
    m_fake.answerHeldBack(41);
    // The first settle lets the answer reach the inhibitor, the second lets
    // whatever it sent in return reach the fake.
    QVERIFY(m_fake.settle());
    QVERIFY(m_fake.settle());
    QCOMPARE(log(), calls);
    QCOMPARE(inhibitor.isInhibited(), held);
}

void TestScreenSaverInhibitor::unavailableService_data()
{
    QTest::addColumn<bool>("registered");

    QTest::newRow("the service answers with an error") << true;
    QTest::newRow("no service of that name on the bus") << false;
}

void TestScreenSaverInhibitor::unavailableService()
{
    QFETCH(bool, registered);

    m_fake.setMode(FakeScreenSaver::Mode::Fail);
    if (!registered)
        m_fake.unregisterName();
    ScreenSaverInhibitor inhibitor;
    inhibitor.inhibit(QStringLiteral("talk"));
    QVERIFY(m_fake.settle());
    QVERIFY(m_fake.settle());
    QVERIFY(!inhibitor.isInhibited());
    inhibitor.release();
    QVERIFY(m_fake.settle());
    const QStringList expected = registered ? QStringList{inhibitCall(QStringLiteral("talk"))}
                                            : QStringList{};
    QCOMPARE(log(), expected);
}

QTEST_GUILESS_MAIN(TestScreenSaverInhibitor)
#include "tst_screensaverinhibitor.moc"
