#include "programme.h"

#include <QCoreApplication>

#include "int16.h"
#include "timerstate.h"

bool Talk::operator==(const Talk &o) const
{
    return code == o.code && title == o.title && speakers == o.speakers
        && affiliation == o.affiliation && talkMinutes == o.talkMinutes
        && discussionMinutes == o.discussionMinutes && plannedStart == o.plannedStart
        && cancelled == o.cancelled && actualStart == o.actualStart
        && actualSeconds == o.actualSeconds;
}

bool Programme::operator==(const Programme &o) const
{
    return session == o.session && room == o.room && plannedStart == o.plannedStart
        && talks == o.talks;
}

// The checks of the minute boxes' confirmation, in the same order, so that a
// talk refused here is exactly one the boxes would refuse with a warning lead
// of 0; the lead the chair ticked is the boxes' own to check.
QString whyNotTaken(const Talk &talk)
{
    const Checked16 time1 = toInt16(talk.talkMinutes);
    const Checked16 time2 = toInt16(talk.discussionMinutes);
    if (!isWorkingMinutes(time1)) {
        return QCoreApplication::translate("Talk", "口演時間 %1 分は入力できる範囲（-%2〜%2 分）を外れます")
            .arg(talk.talkMinutes)
            .arg(MaxBoundaryMinutes);
    }
    if (!isWorkingMinutes(time2)) {
        return QCoreApplication::translate("Talk", "討論時間 %1 分は入力できる範囲（-%2〜%2 分）を外れます")
            .arg(talk.discussionMinutes)
            .arg(MaxBoundaryMinutes);
    }
    const Checked16 sum = add16(time1, time2);
    if (!isWorkingMinutes(sum) || !hasWorkingDurations(*time1, *time2, 0)) {
        return QCoreApplication::translate("Talk", "口演時間と討論時間の合計 %1 分が -%2〜%2 分を外れます")
            .arg(qint64(talk.talkMinutes) + talk.discussionMinutes)
            .arg(MaxBoundaryMinutes);
    }
    return {};
}

bool canTake(const Talk &talk)
{
    return whyNotTaken(talk).isEmpty();
}
