#pragma once

#include "programme.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The arithmetic of a session's plan: pure functions of a programme and the
// moment asked about. Times of day are local; a session lies within one day.

// A talk's planned length is its talk plus discussion minutes (none when
// cancelled, none when the sum is negative).

// Where each talk was planned to start, one per talk: its own start when it
// has one, else the end of the talk before it (a cancelled talk takes no
// time), the first from the session's start. Without a session start, talks
// before the first one with its own start end where the next one begins.
// Invalid QTime for every talk when no start is known at all.
QList<QTime> plannedStarts(const Programme &programme);
// When the last talk that is not cancelled was planned to end.
std::optional<QTime> plannedEnd(const Programme &programme);

// How the session stands against its plan.
struct Pace
{
    bool known = false;   // false before any talk has started, or with no plan
    int behindSeconds = 0; // > 0 behind the plan, < 0 ahead of it
    QTime expectedEnd;     // when the last talk will end at the present pace
    bool operator==(const Pace &o) const;
};

// The pace as it stands with `current` the talk now current (or -1) and
// `now` the present moment: a talk held counts with its actual start and
// length, the current one with its actual start (its planned length at
// least), the talks after it with their planned lengths.
// The current talk, not started yet, starts now at the earliest. A talk after
// it keeps the distance to the talk before it that the plan gives (a planned
// gap stays a gap, an overlap an overlap), so the present delay carries to
// the end: behindSeconds is the expected end less the planned one. A talk
// before the current one that was never held (passed over) takes no time and
// leaves no gap to wait out; a cancelled one leaves the gap its printed slot
// makes, as a programme that does not move talks up for a no-show means.
Pace paceAt(const Programme &programme, int current, const QDateTime &now);

// "予定より 6 分遅れ、終了見込み 15:42", "予定より 2 分早い、終了見込み 15:30",
// "予定どおり、終了見込み 15:36"; empty when the pace is not known. Minutes
// behind or ahead are rounded to the nearest whole minute (half a minute away
// from the plan), so within half a minute it is 予定どおり; the expected end
// to the nearest minute. In the interface's language ("6 minutes behind,
// expected end 15:42" in English).
QString paceLine(const Pace &pace);
