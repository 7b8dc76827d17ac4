#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// One talk of a session, as the conference programme prints it, and what
// became of it while the session ran.
struct Talk
{
    QString code;            // as printed, e.g. "B-2-03"; may be empty
    QString title;
    QStringList speakers;    // the presenting speaker first
    QString affiliation;     // may be empty
    int talkMinutes = 0;
    int discussionMinutes = 0;
    // As given; without one the talk follows the one before it.
    std::optional<QTime> plannedStart;
    bool cancelled = false;  // a no-show: it takes no time of the session

    // What happened, recorded as the session runs.
    std::optional<QDateTime> actualStart; // local time of its first Start
    std::optional<qint64> actualSeconds;  // its running length at Reset

    QString presenter() const { return speakers.value(0); }
    bool held() const { return actualStart.has_value(); }
    bool operator==(const Talk &o) const;
};

// The talks of one session, in order.
struct Programme
{
    QString session;                   // the session's name, may be empty
    QString room;                      // may be empty
    std::optional<QTime> plannedStart; // the session's; else the first talk's
    QList<Talk> talks;

    bool isEmpty() const { return talks.isEmpty(); }
    bool operator==(const Programme &o) const;
};

// The minute box's own rules: a talk the timer cannot take (minutes outside
// what the entry accepts) is shown marked and can never be made current.
bool canTake(const Talk &talk);
// Why not, in the interface's language, as one line; empty when it can.
QString whyNotTaken(const Talk &talk);
