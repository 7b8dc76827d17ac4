#pragma once

#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Asks the desktop not to start the screen saver or blank the screen, through
// org.freedesktop.ScreenSaver on the session bus. Every call returns at once:
// the bus is never waited for, not even for the first connection to it, so
// the first request goes out once that connection is made. Without a session bus or without the service
// nothing happens and nothing is reported. On platforms without D-Bus the
// class does nothing.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject *parent = nullptr);
    // Releases an inhibition still held.
    ~ScreenSaverInhibitor() override;

    // Requests the inhibition; the reason is shown by some desktops. A second
    // call before release() sends nothing.
    void inhibit(const QString &reason);
    // Ends the inhibition. Without an earlier inhibit() it does nothing. A
    // reply to inhibit() that arrives after this is withdrawn at once.
    void release();
    // True while the service holds an inhibition for us, that is from its
    // reply to inhibit() until release().
    bool isInhibited() const;

private:
    void requestInhibit();
    void onInhibitReply(QDBusPendingCallWatcher *watcher);
    void sendUnInhibit(uint cookie);

    bool m_wanted = false;
    QString m_reason;
    bool m_haveCookie = false;
    uint m_cookie = 0;
    QDBusPendingCallWatcher *m_pending = nullptr;
};
