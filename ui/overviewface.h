#pragma once

#include "colours.h"
#include "overviewmodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What one room's tile shows, made from what the overview knows of the
// room: the same texts for the window and for the browser page.
struct TileFace
{
    enum class Attention { None, Over, Silent, Offline };

    QString room;
    QString clock;            // as the room's window shows it; "--:--" when not known
    BgrColour colour = Green; // of the clock
    QString talk;             // the current talk's number and speaker
    QString delay;            // empty when not known
    QString connection;
    Attention attention = Attention::None;

    bool dimmed() const { return attention == Attention::Offline; }
    bool operator==(const TileFace &o) const;
    bool operator!=(const TileFace &o) const { return !(*this == o); }
};

TileFace tileFace(const RoomTile &tile);
QString delayText(std::optional<int> behindMinutes);
QString connectionText(RoomTile::Connection connection, int silentSeconds);
QString talkText(const RoomTalk &talk);

// How many columns a grid of `count` tiles takes in `area`: the one that
// gives each tile the most room at the shape that suits its clock.
int gridColumns(int count, const QSize &area);

// The grid for the browser page, one JSON text, with the overview's own
// status line under it.
QByteArray overviewPageMessage(const QString &conference, const QList<TileFace> &faces, const QString &status);

// At most one notice per room in `intervalMs`.
class NoticeLimiter
{
public:
    static constexpr qint64 IntervalMs = 10000;

    // Takes a notice for `room` at `nowMs` (a monotonic clock) when one
    // may go; else says in how many milliseconds it may.
    bool take(const QString &room, qint64 nowMs, qint64 *waitMs = nullptr);
    // Rooms still remembered: those sent to within the interval, and at
    // most a few more.
    int remembered() const { return int(m_last.size()); }

private:
    static constexpr int PruneAbove = 512;

    QHash<QString, qint64> m_last;
};

// What a typed notice counts: characters as the user sees them, so a
// character outside the basic plane counts as one.
int noticeLength(const QString &text);
// Whether a notice goes out whole: at most MaxNoticeLength characters as
// typed, and as many UTF-16 units, which is what the message carries (a
// character outside the basic plane takes two).
bool noticeFits(const QString &text);
