#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a link needs to reach the broker. The password is held only here and
// handed to the client library; it is never logged or shown.
struct LinkOptions
{
    QString host;
    quint16 port = 8883;
    bool tls = true;
    QString caFile;          // empty: the system's certificates
    QString user;
    QByteArray password;
    QString clientId;        // unique per process
    int keepaliveSeconds = 10;
    QString willTopic;       // empty: no last will
    QByteArray willPayload;  // retained, QoS 1
    QStringList subscriptions; // QoS 1, subscribed again at every connect
    int connectTimeoutMs = 10000; // a try without CONNACK by then is given up
    int firstRetryMs = 1000;      // the delay after a failure, doubling...
    int maxRetryMs = 30000;       // ...up to this
    // Received messages are handed over at most this long after the first
    // of them came, together (0: each at once). A reader of many topics
    // that shows them together anyway wakes its thread once for them all.
    int gatherMs = 0;
};

enum class LinkState {
    Off,           // not started, or stopped
    Connecting,    // a try is under way (name look-up, TCP, TLS, CONNECT)
    Connected,     // CONNACK accepted
    Waiting,       // lost or failed; the next try comes by itself
    Refused,       // the broker refused the user or password: no more tries
    TlsFailed,     // the certificate or TLS set-up was refused: no more tries
};

struct LinkStatus
{
    LinkState state = LinkState::Off;
    QString detail;      // for the chair, as worded when it came; empty when Connected
    int nextTryInMs = 0; // while Waiting
    // Words the detail again, in the interface's language of now: a view
    // that stays on screen across a switch of language asks it, through
    // detailNow(). Empty for a status made without it.
    std::function<QString()> wording;

    QString detailNow() const { return wording ? wording() : detail; }
    bool operator==(const LinkStatus &o) const; // by the detail as worded
};

// One MQTT client (MQTT 5, through libmosquitto) with its network on a
// thread of its own: the thread looks up the name, connects, tries again
// with a growing delay (1 s doubling to 30 s) and runs the protocol. The
// thread of the caller never waits for any of it: publish() only hands the
// payload over and returns, and what happens on the network reaches the
// caller as queued signals. Destroying a link stops its thread within
// 100 ms; a thread caught in a name look-up is left to finish on its own.
class MqttLink : public QObject
{
    Q_OBJECT

public:
    // Received messages queued for the caller and not yet taken; beyond
    // this, the newest replaces the oldest of the same topic, and a message
    // for another topic is dropped and counted.
    static constexpr int MaxPendingTopics = 2048;
    static constexpr int MaxReceivedBytes = 64 * 1024;

    explicit MqttLink(const LinkOptions &options, QObject *parent = nullptr);
    ~MqttLink() override;

    void start();
    // Leaves cleanly (the broker sends no last will), then stops the thread.
    void stop();

    // Publishes at QoS 1. Of a topic's payloads not yet sent only the
    // newest is sent. Never blocks; while not connected, the newest payload
    // of each topic waits for the next connection.
    void publish(const QString &topic, const QByteArray &payload, bool retained);

    LinkStatus status() const { return m_status; }
    // Messages dropped on the way in (too large, too many topics at once).
    quint64 droppedMessages() const;
    // Publications the broker refused (MQTT 5 reason codes, such as an ACL).
    quint64 refusedPublications() const;

signals:
    void statusChanged(const LinkStatus &status);
    void received(const QString &topic, const QByteArray &payload);
    // The broker refused a publication or a subscription of `topic`.
    void refused(const QString &topic, const QString &why);

private:
    struct Thread;
    void stopThread();
    void setStatus(const LinkStatus &status);
    void takeReceived();

    std::shared_ptr<Thread> m_thread;
    LinkStatus m_status;
};
