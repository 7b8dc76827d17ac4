#pragma once

#include "programme.h"
#include "programmecsv.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// The schedule XML that conference management systems export:
// <schedule><day date=".."><room name=".."><event> with <start>, <duration>,
// <title>, <persons><person>..</person></persons> and more, read with Qt's
// XML stream reader. Only what a session needs is kept.
struct ScheduleEvent
{
    QString code;          // the event's slug or id when it has one
    QString title;
    QString track;         // may be empty
    QStringList persons;
    QTime start;
    int durationMinutes = 0;
};

struct ScheduleRoom
{
    QString name;
    QList<ScheduleEvent> events; // in order of start
};

struct ScheduleDay
{
    QDate date;
    QList<ScheduleRoom> rooms;
};

struct Schedule
{
    QString conference;
    QList<ScheduleDay> days;
};

struct ScheduleRead
{
    Schedule schedule;
    QString error; // in the interface's language, naming the element (and its line); empty on success
    bool ok() const { return error.isEmpty(); }
};

// Reads the whole schedule or nothing. A document type declaration that
// declares entities is refused, and so is nesting beyond a few dozen levels.
// Rooms without events and days without rooms are left out; a schedule
// without any event is an error.
ScheduleRead readScheduleXml(const QByteArray &bytes);

// The day as a chair reads it, e.g. "3月1日（金）", in English "Fri 1 Mar";
// "第 2 日" ("Day 2") without a date.
QString scheduleDayName(const ScheduleDay &day, int index);

// One run of a room's events without a break of half an hour or more: from
// the first one's start to the last one's end (at most the end of the day).
struct ScheduleSlot
{
    QTime from;
    QTime to;
};
QList<ScheduleSlot> sessionsOf(const ScheduleRoom &room);
// The one a chair opening the schedule at `now` on its day is about to run:
// the first not yet over, else the last; 0 when there is none.
int sessionAt(const QList<ScheduleSlot> &sessions, QTime now);

// How an event's duration is shared between talk and discussion.
struct DiscussionSplit
{
    enum class Kind { Share, Fixed };
    Kind kind = Kind::Share;
    int percent = 20; // Share: the discussion's share, rounded to whole minutes
    int minutes = 5;  // Fixed: the discussion's length
};

// The talks of one slot: the events of `day` in `room` that start at or after
// `from` and before `to`, in order, each with its own planned start. An
// invalid `from` is the start of the day, an invalid `to` its end.
// Each event's duration is split into talk and discussion: a share rounds
// to whole minutes (half a minute up) and always leaves the talk a minute;
// a fixed discussion goes only to events longer than it, a shorter event is
// all talk. The session is named after the events' track when they all
// share one, else after the room, the day and the slot's hours.
ProgrammeRead programmeFromSlot(const Schedule &schedule, int day, const QString &room,
                                QTime from, QTime to, const DiscussionSplit &split);
