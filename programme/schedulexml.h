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
    QString error; // Japanese, naming the element (and its line); empty on success
    bool ok() const { return error.isEmpty(); }
};

ScheduleRead readScheduleXml(const QByteArray &bytes);

// How an event's duration is shared between talk and discussion.
struct DiscussionSplit
{
    enum class Kind { Share, Fixed };
    Kind kind = Kind::Share;
    int percent = 20; // Share: the discussion's share, rounded to whole minutes
    int minutes = 5;  // Fixed: the discussion's length
};

// The talks of one slot: the events of `day` in `room` that start at or after
// `from` and before `to`, in order, each with its own planned start.
ProgrammeRead programmeFromSlot(const Schedule &schedule, int day, const QString &room,
                                QTime from, QTime to, const DiscussionSplit &split);
