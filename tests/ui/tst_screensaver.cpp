#include "fakescreensaver.h"
#include "fonts.h"
#include "formfixture.h"
#include "screensaverinhibitor.h"

#include <QDBusConnection>

// The screen saver is held off from Start and Continue until Stop, Reset or
// Exit, checked against a fake desktop service on a private session bus.
class TestScreenSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heldOffOnlyWhileRunning();

private:
    QStringList methods();
    FakeScreenSaver m_fake;
};

void TestScreenSaver::initTestCase()
{
    installFontSubstitutions();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QVERIFY(m_fake.start());
    QVERIFY(m_fake.registerName());
}

QStringList TestScreenSaver::methods()
{
    [&] { QVERIFY(m_fake.settle()); }();
    QStringList names;
    for (const FakeScreenSaver::Call &call : m_fake.calls())
        names << call.method;
    return names;
}

void TestScreenSaver::heldOffOnlyWhileRunning()
{
    FormFixture f;
    f.start();
    QCOMPARE(methods(), QStringList());
    f.click("Command1"); // Start
    QCOMPARE(methods(), QStringList({"Inhibit"}));
    f.click("Command1"); // ignored while running
    f.click("Command3"); // Stop
    QCOMPARE(methods(), QStringList({"Inhibit", "UnInhibit"}));
    f.click("Command3"); // Continue
    QCOMPARE(methods().size(), 3);
    f.click("Command3"); // Stop
    f.click("Command1"); // Reset
    QCOMPARE(methods(), QStringList({"Inhibit", "UnInhibit", "Inhibit", "UnInhibit"}));
    f.click("Command1"); // Start
    QCOMPARE(methods().size(), 5);
    f.click("Command3");
    QCOMPARE(methods().size(), 6);
    f.click("Command1");
    f.click("Command4"); // Exit: nothing was held any more
    QVERIFY(!f.form().findChild<ScreenSaverInhibitor *>()->isInhibited());
}

QTEST_MAIN(TestScreenSaver)
#include "tst_screensaver.moc"
