#include "screensaverinhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <atomic>
#include <thread>

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");

// A screen saver that is not running has nothing to inhibit, so the bus is
// not asked to start one.
QDBusMessage screenSaverCall(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    call.setAutoStartService(false);
    return call;
}

// Connecting to the session bus waits for the bus to answer, and a bus
// that takes the connection and never answers would hold the caller for
// good. So the first connection is made on a thread of its own; until it is
// there, nothing here asks for the bus, since any other thread asking then
// would wait for the same connection.
enum class Bus { NotAsked, Connecting, Connected, Missing };
std::atomic<Bus> busState{Bus::NotAsked};

// Calls `ready` on `context`'s thread once the connection is known, at once
// when it is already; returns whether the bus is there now.
bool whenBusKnown(QObject *context, const std::function<void()> &ready)
{
    Bus expected = Bus::NotAsked;
    if (busState.compare_exchange_strong(expected, Bus::Connecting)) {
        std::thread([context = QPointer<QObject>(context), ready] {
            const bool connected = QDBusConnection::sessionBus().isConnected();
            busState.store(connected ? Bus::Connected : Bus::Missing);
            if (context)
                QMetaObject::invokeMethod(context.data(), ready, Qt::QueuedConnection);
        }).detach();
        return false;
    }
    return expected == Bus::Connected;
}

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tavrin") : name;
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent)
    : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    release();
}

void ScreenSaverInhibitor::inhibit(const QString &reason)
{
    if (m_wanted)
        return;
    m_wanted = true;
    // A request still on its way serves the new wish as well: its reply is
    // kept now instead of being withdrawn.
    if (!m_pending && !m_haveCookie)
        requestInhibit(reason);
}

void ScreenSaverInhibitor::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    if (m_haveCookie) {
        m_haveCookie = false;
        sendUnInhibit(m_cookie);
    }
}

bool ScreenSaverInhibitor::isInhibited() const
{
    return m_haveCookie;
}

void ScreenSaverInhibitor::requestInhibit(const QString &reason)
{
    if (!whenBusKnown(this, [this, reason] {
            if (m_wanted && !m_pending && !m_haveCookie && busState.load() == Bus::Connected)
                requestInhibit(reason);
        }))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << applicationName() << reason;
    m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this,
            &ScreenSaverInhibitor::onInhibitReply);
}

void ScreenSaverInhibitor::onInhibitReply(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_pending = nullptr;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError())
        return;
    if (m_wanted) {
        m_cookie = reply.value();
        m_haveCookie = true;
    } else {
        sendUnInhibit(reply.value());
    }
}

void ScreenSaverInhibitor::sendUnInhibit(uint cookie)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    // The reply carries nothing we need; send() does not wait for it.
    QDBusConnection::sessionBus().send(call);
}
