#include "screensaverinhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
// would wait for the same connection. Every inhibitor that asks meanwhile
// is told once the connection is known.
enum class Bus { NotAsked, Connecting, Connected, Missing };

struct FirstConnection
{
    std::mutex lock;
    Bus state = Bus::NotAsked;
    std::vector<std::pair<QObject *, std::function<void()>>> waiting;
};

// Never destroyed: the thread that connects may still be waiting for a hung
// bus when the program ends.
FirstConnection &firstConnection()
{
    static auto *first = new FirstConnection;
    return *first;
}

// Calls `ready` on `context`'s thread once the connection is known, unless
// `context` is gone by then; returns whether the bus is there now. A context
// that already waits is not added twice.
bool whenBusKnown(QObject *context, const std::function<void()> &ready)
{
    FirstConnection &first = firstConnection();
    const std::lock_guard<std::mutex> guard(first.lock);
    if (first.state == Bus::Connected || first.state == Bus::Missing)
        return first.state == Bus::Connected;
    const bool waits = std::any_of(first.waiting.begin(), first.waiting.end(),
                                   [context](const auto &w) { return w.first == context; });
    if (!waits)
        first.waiting.emplace_back(context, ready);
    if (first.state == Bus::NotAsked) {
        first.state = Bus::Connecting;
        std::thread([&first] {
            const bool connected = QDBusConnection::sessionBus().isConnected();
            const std::lock_guard<std::mutex> guard(first.lock);
            first.state = connected ? Bus::Connected : Bus::Missing;
            // Posted while the lock keeps every context alive; an object
            // deleted before its call is delivered takes the call with it.
            for (const auto &[context, ready] : first.waiting)
                QMetaObject::invokeMethod(context, ready, Qt::QueuedConnection);
            first.waiting.clear();
        }).detach();
    }
    return false;
}

bool busConnected()
{
    FirstConnection &first = firstConnection();
    const std::lock_guard<std::mutex> guard(first.lock);
    return first.state == Bus::Connected;
}

void stopWaiting(QObject *context)
{
    FirstConnection &first = firstConnection();
    const std::lock_guard<std::mutex> guard(first.lock);
    first.waiting.erase(std::remove_if(first.waiting.begin(), first.waiting.end(),
                                       [context](const auto &w) { return w.first == context; }),
                        first.waiting.end());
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
    stopWaiting(this);
    release();
}

void ScreenSaverInhibitor::inhibit(const QString &reason)
{
    if (m_wanted)
        return;
    m_wanted = true;
    m_reason = reason;
    // A request still on its way serves the new wish as well: its reply is
    // kept now instead of being withdrawn.
    if (!m_pending && !m_haveCookie)
        requestInhibit();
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

void ScreenSaverInhibitor::requestInhibit()
{
    // Whatever happened while the connection was made, what is wanted when
    // it is there is what counts.
    if (!whenBusKnown(this, [this] {
            if (m_wanted && !m_pending && !m_haveCookie && busConnected())
                requestInhibit();
        }))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << applicationName() << m_reason;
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
