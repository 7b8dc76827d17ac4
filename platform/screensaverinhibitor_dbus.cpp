#include "screensaverinhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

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
