#pragma once

#include "clockface.h"
#include "conferencesettings.h"
#include "mqttlink.h"
#include "roomstate.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class Session;

// A room's part in the conference: it publishes the room's state on its
// state topic (retained) at each change of the clock's face or of the
// session, and again every HeartbeatMs when nothing changed, so that an
// overview can tell a quiet room from a silent one; the last will marks the
// room offline, and so does the publisher when it goes (a clean leave sends
// no will). It reads the notices sent to the room, each serial once. It
// only reads the clock and the session; the link's thread does the network.
// Starting and stopping the link is its owner's.
class RoomPublisher : public QObject
{
    Q_OBJECT

public:
    static constexpr int HeartbeatMs = 5000;

    // `link` is made with linkOptionsFor() of the same settings and outlives
    // nothing here; the publisher starts publishing at once.
    RoomPublisher(const ConferenceSettings &settings, const ClockSource *source, const Session *session,
                  MqttLink *link, QObject *parent = nullptr);
    ~RoomPublisher() override;

    // The state as it would be published now.
    RoomState state() const;

    // The link options of a room: client id, last will, its notice topic.
    static LinkOptions linkOptionsFor(const ConferenceSettings &settings, const QByteArray &password);

signals:
    void noticeReceived(const RoomNotice &notice);

private:
    // Serials of the notices shown last, to know one sent again.
    static constexpr int RememberedNotices = 32;

    void takeSession();
    void publishIfChanged();
    void publishNow();
    void send(RoomState &&now);
    void onHeartbeat();
    void onReceived(const QString &topic, const QByteArray &payload);

    ConferenceSettings m_settings;
    QPointer<const ClockSource> m_source;
    QPointer<const Session> m_session;
    QPointer<MqttLink> m_link;
    QString m_topic;
    QString m_noticeTopic;
    // What the session last said; taken when it changes, never at a tick.
    RoomTalk m_current;
    RoomTalk m_next;
    std::optional<int> m_behind;
    RoomState m_last; // as sent last
    // Runs all the time and is never restarted by a publish: when it fires
    // it sends if nothing went for HeartbeatMs, else waits for the rest.
    QTimer m_heartbeat;
    QElapsedTimer m_sinceSent;
    quint64 m_seq = 0;
    QList<quint64> m_seenNotices;
};
