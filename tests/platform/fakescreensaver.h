#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// org.freedesktop.ScreenSaver as a desktop offers it, on a connection of its
// own, recording every call it receives. It can answer Inhibit at once, hold
// the answer back until told, or answer with an error.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    enum class Mode { Answer, HoldBack, Fail };

    struct Call
    {
        QString method;
        QVariantList arguments;
    };

    explicit FakeScreenSaver(QObject *parent = nullptr);

    bool start();
    bool registerName();
    void unregisterName();
    void setMode(Mode mode);
    // Answers the Inhibit call held back with the given cookie.
    void answerHeldBack(uint cookie);
    // Returns once every message this process sent so far on the default
    // session connection has reached the fake, and every answer the fake sent
    // before has been handled.
    bool settle();

    const QList<Call> &calls() const;
    // Forgets the calls so far, and numbers the next cookie from the start.
    void clearCalls();
    bool holdingBack() const;

public slots:
    uint Inhibit(const QString &applicationName, const QString &reason);
    void UnInhibit(uint cookie);
    void Barrier();

private:
    QDBusConnection m_connection;
    QList<Call> m_calls;
    Mode m_mode = Mode::Answer;
    static constexpr uint FirstCookie = 7001;
    uint m_nextCookie = FirstCookie;
    QDBusMessage m_heldBack;
    bool m_holding = false;
};
