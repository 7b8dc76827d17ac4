#pragma once

#include "clockface.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// What a room tells the conference: the clock as its window shows it, the
// current and the next talk, how far the session is behind and the run
// state. One JSON object, retained on the room's state topic; the same
// object with "online":false is the room's last will.
//
// Everything that arrives from the broker is untrusted: parseRoomState takes
// at most MaxStatePayloadBytes, refuses what is no object of this shape,
// ignores unknown fields, cuts every text to MaxStateText characters and
// drops control characters. A view sets the texts as text, never as markup.

inline constexpr int StateFormatVersion = 1;
inline constexpr int MaxStatePayloadBytes = 4096;
inline constexpr int MaxStateText = 120;

struct RoomTalk
{
    QString code;      // as printed ("B-2-03"), may be empty
    QString presenter;
    QString title;
    bool operator==(const RoomTalk &o) const;
    bool isEmpty() const { return code.isEmpty() && presenter.isEmpty() && title.isEmpty(); }
};

struct RoomState
{
    QString room;          // as the room names itself; the topic's level is what counts
    bool online = true;    // false: the room's last will (nothing else is set)
    QString clock;         // Label3's text, "mm:ss"
    BgrColour colour = Green; // Label3's text colour
    BannerVisibility banners{false, false, false};
    RunState run = RunState::Ready;
    RoomTalk current;      // empty: no programme or no current talk
    RoomTalk next;
    std::optional<int> behindMinutes; // the session's delay, < 0 ahead; none: not known
    quint64 seq = 0;       // counts the room's messages since it joined
    qint64 sentAtMs = 0;   // the room's wall clock (ms since the epoch) when sent

    bool operator==(const RoomState &o) const; // all but seq and sentAtMs
};

QByteArray roomStateMessage(const RoomState &state);
// The last will: {"v":1,"room":..,"online":false}.
QByteArray roomWillMessage(const QString &room);

struct StateParse
{
    std::optional<RoomState> state;
    QString why; // short, for counting and the log; empty when parsed
};
StateParse parseRoomState(const QByteArray &payload);

// A notice from the organisers to one room's chair: a short text, shown in
// the chair's window only.
inline constexpr int MaxNoticeLength = 120;
inline constexpr int MaxNoticePayloadBytes = 2048;

// Who the overview's notices are from, as their payload says: a value, the
// same whatever language the overview or the room shows.
inline const QString OrganisersSender = QStringLiteral("本部");

struct RoomNotice
{
    QString text;        // at most MaxNoticeLength characters, no control characters
    QString from;        // who sent it ("本部"), at most 32 characters
    quint64 serial = 0;  // the same serial again is the same notice
    qint64 sentAtMs = 0;
};

QByteArray roomNoticeMessage(const RoomNotice &notice);
std::optional<RoomNotice> parseRoomNotice(const QByteArray &payload);
