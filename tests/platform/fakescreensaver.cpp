/*
 * Plays the screen saver service inside the test process on a bus connection of its own, logging
 * Inhibit and UnInhibit calls and answering Inhibit as the current mode says. start() exports the
 * object and registerName() claims the well-known name separately, so the service can vanish and
 * return while its object stays exported. settle() makes a round trip through the bus so that
 * earlier traffic has arrived before the log is read.
 */
#include "fakescreensaver.h"

#include <QDBusPendingCallWatcher>
#include <QSignalSpy>

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

FakeScreenSaver::FakeScreenSaver(QObject *parent)
    : QObject(parent)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("fake-screensaver")))
{
}

bool FakeScreenSaver::start()
{
    return m_connection.isConnected()
        && m_connection.registerObject(Path, this, QDBusConnection::ExportAllSlots);
}

bool FakeScreenSaver::registerName()
{
    return m_connection.registerService(Service);
}

void FakeScreenSaver::unregisterName()
{
    m_connection.unregisterService(Service);
}

void FakeScreenSaver::setMode(Mode mode)
{
    m_mode = mode;
}

void FakeScreenSaver::answerHeldBack(uint cookie)
{
    // Needs an earlier Inhibit in HoldBack mode: the reply is built from that stored call, and a
    // second held call replaces the first.
    m_connection.send(m_heldBack.createReply(QVariant::fromValue(cookie)));
    m_holding = false;
}

const QList<FakeScreenSaver::Call> &FakeScreenSaver::calls() const
{
    return m_calls;
}

void FakeScreenSaver::clearCalls()
{
    m_calls.clear();
    m_nextCookie = FirstCookie;
}

bool FakeScreenSaver::holdingBack() const
{
    return m_holding;
}

bool FakeScreenSaver::settle()
{
    // Sent on the default connection to the fake's unique name, so it queues
    // behind the inhibitor's own messages and works with the name released.
    QDBusMessage barrier = QDBusMessage::createMethodCall(
        m_connection.baseService(), Path, Service, QStringLiteral("Barrier"));
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(barrier));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    // Waiting runs the event loop, which the fake's own slots need to be called; gives false after
    // 5 s or on an error reply.
    return finished.wait(5000) && !watcher.isError();
}

uint FakeScreenSaver::Inhibit(const QString &applicationName, const QString &reason)
{
    m_calls.append({QStringLiteral("Inhibit"), {applicationName, reason}});
    switch (m_mode) {
    case Mode::Answer:
        return m_nextCookie++;
    case Mode::HoldBack:
        // Without this Qt would send the returned 0 as the cookie at once.
        setDelayedReply(true);
        m_heldBack = message();
        m_holding = true;
        return 0;
    case Mode::Fail:
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
        return 0;
    }
    return 0;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    m_calls.append({QStringLiteral("UnInhibit"), {cookie}});
}

void FakeScreenSaver::Barrier()
{
}
