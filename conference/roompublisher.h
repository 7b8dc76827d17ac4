#pragma once

#include "clockface.h"
#include "conferencesettings.h"
#include "mqttlink.h"
#include "roomstate.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class Session;

// A room's part in the conference: it publishes the room's state on its
// state topic (retained) at each change of the clock's face or of the
// session, and again every HeartbeatMs when nothing changed, so that an
// overview can tell a quiet room from a silent one; the last will marks the
// room offline. It reads the notices sent to the room. It only reads the
// clock and the session; the link's thread does the network.
class RoomPublisher : public QObject
{
    Q_OBJECT

public:
    static constexpr int HeartbeatMs = 5000;

    // `link` is made with linkOptionsFor() of the same settings and outlives
    // nothing here; the publisher starts publishing at once.
    RoomPublisher(const ConferenceSettings &settings, const ClockSource *source, const Session *session,
                  MqttLink *link, QObject *parent = nullptr);

    // The state as it would be published now.
    RoomState state() const;

    // The link options of a room: client id, last will, its notice topic.
    static LinkOptions linkOptionsFor(const ConferenceSettings &settings, const QByteArray &password);

signals:
    void noticeReceived(const RoomNotice &notice);

private:
    void publishNow();
    void onReceived(const QString &topic, const QByteArray &payload);

    ConferenceSettings m_settings;
    QPointer<const ClockSource> m_source;
    QPointer<const Session> m_session;
    MqttLink *m_link;
    QTimer m_heartbeat;
    quint64 m_seq = 0;
    quint64 m_lastNotice = 0;
};
