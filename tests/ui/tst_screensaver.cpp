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
    QStringList methods() const;
    FakeScreenSaver m_fake;
};

void TestScreenSaver::initTestCase()
{
    installFontSubstitutions();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QVERIFY(m_fake.start());
    QVERIFY(m_fake.registerName());
}

QStringList TestScreenSaver::methods() const
{
    QStringList names;
    for (const FakeScreenSaver::Call &call : m_fake.calls())
        names << call.method;
    return names;
}

void TestScreenSaver::heldOffOnlyWhileRunning()
{
    struct Step
    {
        QStringList presses;
        QStringList calls; // all so far
    };
    const QList<Step> steps = {
        {{}, {}},
        {{"Command1"}, {"Inhibit"}},                          // Start
        {{"Command1", "Command3"}, {"Inhibit", "UnInhibit"}}, // Start again, ignored while running; Stop
        {{"Command3"}, {"Inhibit", "UnInhibit", "Inhibit"}},  // Continue
        {{"Command3", "Command1"}, {"Inhibit", "UnInhibit", "Inhibit", "UnInhibit"}}, // Stop, Reset
        {{"Command1"}, {"Inhibit", "UnInhibit", "Inhibit", "UnInhibit", "Inhibit"}},
        {{"Command3"}, {"Inhibit", "UnInhibit", "Inhibit", "UnInhibit", "Inhibit", "UnInhibit"}},
    };
    FormFixture f;
    f.start();
    for (const Step &step : steps) {
        for (const QString &button : step.presses)
            f.click(button.toLatin1().constData());
        // The call itself is waited for: the first Inhibit goes out only once
        // the window's connection to the bus is known, which a barrier sent
        // before it may overtake. Then nothing more may follow.
        QTRY_COMPARE_WITH_TIMEOUT(methods(), step.calls, 5000);
        QVERIFY(m_fake.settle());
        QCOMPARE(methods(), step.calls);
    }
    f.click("Command1");
    f.click("Command4"); // Exit: nothing was held any more
    QVERIFY(!f.form().findChild<ScreenSaverInhibitor *>()->isInhibited());
}

QTEST_MAIN(TestScreenSaver)
#include "tst_screensaver.moc"
