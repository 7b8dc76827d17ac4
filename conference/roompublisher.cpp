#include "roompublisher.h"

#include "session.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

RoomTalk roomTalkOf(const TalkSummary &talk)
{
    if (!talk.isValid())
        return {};
    return {talk.code, talk.presenter, talk.title};
}

// Whole minutes, rounded as the pace line rounds them: half a minute and
// more away from the plan.
std::optional<int> behindMinutesOf(const Pace &pace)
{
    if (!pace.known)
        return std::nullopt;
    const int minutes = (std::abs(pace.behindSeconds) + 30) / 60;
    return pace.behindSeconds < 0 ? -minutes : minutes;
}

} // namespace

RoomPublisher::RoomPublisher(const ConferenceSettings &settings, const ClockSource *source, const Session *session,
                             MqttLink *link, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_source(source)
    , m_session(session)
    , m_link(link)
    , m_topic(stateTopic(settings.conference, settings.room))
    , m_noticeTopic(noticeTopic(settings.conference, settings.room))
{
    m_last.room = settings.room;
    m_last.online = false; // nothing published yet: the first state differs
    takeSession();
    if (m_source)
        connect(m_source, &ClockSource::changed, this, [this] { publishIfChanged(); });
    if (m_session)
        connect(m_session, &Session::faceChanged, this, [this] {
            takeSession();
            publishIfChanged();
        });
    if (m_link)
        connect(m_link, &MqttLink::received, this, &RoomPublisher::onReceived);
    m_heartbeat.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RoomPublisher::onHeartbeat);
    publishNow();
    m_heartbeat.start(HeartbeatMs);
}

RoomPublisher::~RoomPublisher()
{
    // A room that leaves is offline at once, not silent after a while: a
    // clean leave sends no last will.
    if (m_link)
        m_link->publish(m_topic, roomWillMessage(m_settings.room), true);
}

RoomState RoomPublisher::state() const
{
    RoomState s;
    s.room = m_settings.room;
    if (m_source) {
        const ClockFace &face = m_source->face();
        s.clock = face.text;
        s.colour = face.colour;
        s.banners = face.banners;
        s.run = face.run;
    }
    s.current = m_current;
    s.next = m_next;
    s.behindMinutes = m_behind;
    return s;
}

LinkOptions RoomPublisher::linkOptionsFor(const ConferenceSettings &settings, const QByteArray &password)
{
    LinkOptions o;
    o.host = settings.host;
    o.port = settings.port;
    o.tls = settings.tls;
    o.caFile = settings.caFile;
    o.user = settings.user;
    o.password = password;
    const quint32 random = QRandomGenerator::system()->generate();
    o.clientId = QStringLiteral("tavrin-%1-%2").arg(settings.room).arg(random, 8, 16, QLatin1Char('0'));
    o.willTopic = stateTopic(settings.conference, settings.room);
    o.willPayload = roomWillMessage(settings.room);
    o.subscriptions = QStringList{noticeTopic(settings.conference, settings.room)};
    return o;
}

void RoomPublisher::takeSession()
{
    if (!m_session) {
        m_current = {};
        m_next = {};
        m_behind.reset();
        return;
    }
    const SessionFace face = m_session->face();
    m_current = roomTalkOf(face.current);
    m_next = roomTalkOf(face.next);
    m_behind = face.loaded ? behindMinutesOf(m_session->pace()) : std::nullopt;
}

void RoomPublisher::publishIfChanged()
{
    // At each tick: a comparison of shared strings, and the message made
    // only when the room's state differs from the one sent last.
    RoomState now = state();
    if (!(now == m_last))
        send(std::move(now));
}

void RoomPublisher::publishNow()
{
    send(state());
}

// The state taken once, kept as the one sent; no timer is touched here, so
// a tick costs no timer registration in the event dispatcher.
void RoomPublisher::send(RoomState &&now)
{
    m_last = std::move(now);
    m_last.seq = ++m_seq;
    m_last.sentAtMs = QDateTime::currentMSecsSinceEpoch();
    m_sinceSent.start();
    if (m_link)
        m_link->publish(m_topic, roomStateMessage(m_last), true);
}

void RoomPublisher::onHeartbeat()
{
    const qint64 rest = HeartbeatMs - m_sinceSent.elapsed();
    if (rest <= 0) {
        publishNow();
        m_heartbeat.start(HeartbeatMs);
    } else {
        m_heartbeat.start(int(rest));
    }
}

void RoomPublisher::onReceived(const QString &topic, const QByteArray &payload)
{
    if (topic != m_noticeTopic)
        return;
    const std::optional<RoomNotice> notice = parseRoomNotice(payload);
    if (!notice)
        return;
    // The same notice again (kept by the broker and sent at each connect,
    // or delivered twice) is shown once.
    if (std::find(m_seenNotices.cbegin(), m_seenNotices.cend(), notice->serial) != m_seenNotices.cend())
        return;
    m_seenNotices.append(notice->serial);
    if (m_seenNotices.size() > RememberedNotices)
        m_seenNotices.removeFirst();
    emit noticeReceived(*notice);
}
