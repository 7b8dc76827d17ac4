#pragma once

#include "roomstate.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// One room on the organisers' screen.
struct RoomTile
{
    enum class Connection { Live, Silent, Offline };

    QString room;                  // the topic's level
    // The last state that parsed: once Offline, the room's will (online
    // false and nothing else); none while nothing of the room has parsed.
    std::optional<RoomState> state;
    Connection connection = Connection::Live;
    int silentSeconds = 0;         // while Silent
    qint64 lastHeardMs = 0;        // the overview's monotonic clock
    int rejected = 0;              // payloads of this room that did not parse

    // Drawn to the eye: running over its total, or offline, or silent.
    bool wantsAttention() const;
};

// The overview's rooms, made from what arrives on the conference's state
// topics. A payload that does not parse changes nothing but its own room's
// count; a state whose room differs from its topic is refused. The number of
// rooms is bounded: past MaxRooms, new rooms are counted and not shown.
// Tiles are kept in the order of their names. Qt Core only.
class OverviewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRooms = 256;
    // A room heard from within this is Live; past it, Silent; its last will,
    // Offline. Three heartbeats and a margin.
    static constexpr int SilentAfterMs = 16000;

    explicit OverviewModel(const QString &conference, QObject *parent = nullptr);

    // What arrived on `topic` at `nowMs` (a monotonic clock).
    void take(const QString &topic, const QByteArray &payload, qint64 nowMs);
    // Updates Silent and silentSeconds at `nowMs`; called once a second.
    void age(qint64 nowMs);

    const QList<RoomTile> &tiles() const { return m_tiles; }
    quint64 rejectedPayloads() const { return m_rejected; }
    quint64 roomsNotShown() const { return m_notShown; }

signals:
    // The tile at `index` changed; its neighbours did not move.
    void tileChanged(int index);
    // Tiles came or went, or moved: a view lays them out again.
    void tilesChanged();

private:
    static constexpr int MaxNotShownNames = 16384;

    bool before(const QString &a, const QString &b) const;
    // Where `room` is or would go, and whether it is there.
    std::pair<int, bool> find(const QString &room) const;
    void add(int index, const QString &room, const std::optional<RoomState> &state, qint64 nowMs);
    int neverValid() const; // -1: every tile has a state
    void notShown(const QString &room);

    QString m_conference;
    QCollator m_collator;
    QList<RoomTile> m_tiles;
    mutable QHash<QString, int> m_foundAt; // a hint, checked at each use
    quint64 m_rejected = 0;
    quint64 m_notShown = 0;
    QSet<QString> m_notShownNames;
};
