#include "schedule.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 Day = 24 * 60 * 60;

// A talk's planned length in seconds; a negative sum of minutes, which the
// minute boxes take, plans no time rather than time going backwards.
qint64 plannedLength(const Talk &talk)
{
    if (talk.cancelled)
        return 0;
    return std::max<qint64>(0, qint64(talk.talkMinutes) + talk.discussionMinutes) * 60;
}

qint64 secondsOf(QTime t)
{
    return t.msecsSinceStartOfDay() / 1000;
}

QTime timeOf(qint64 seconds)
{
    return QTime(0, 0).addSecs(int(((seconds % Day) + Day) % Day));
}

// The planned starts as seconds from the start of the session's day; they may
// run past midnight or, for talks before the first known start, before it.
// Empty when no start is known at all.
QList<qint64> startSeconds(const Programme &programme)
{
    const qsizetype n = programme.talks.size();
    if (n == 0)
        return {};
    qsizetype first = -1; // the first talk whose start is known
    qint64 firstStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (programme.talks[i].plannedStart && programme.talks[i].plannedStart->isValid()) {
            first = i;
            firstStart = secondsOf(*programme.talks[i].plannedStart);
            break;
        }
    }
    if (programme.plannedStart && programme.plannedStart->isValid() && first != 0) {
        first = 0;
        firstStart = secondsOf(*programme.plannedStart);
    }
    if (first < 0)
        return {};

    QList<qint64> starts(n, 0);
    starts[first] = firstStart;
    // Talks before the first known start end where the next one begins.
    for (qsizetype i = first - 1; i >= 0; --i)
        starts[i] = starts[i + 1] - plannedLength(programme.talks[i]);
    qint64 cursor = firstStart + plannedLength(programme.talks[first]);
    for (qsizetype i = first + 1; i < n; ++i) {
        const Talk &talk = programme.talks[i];
        starts[i] = talk.plannedStart && talk.plannedStart->isValid()
            ? secondsOf(*talk.plannedStart)
            : cursor;
        if (!talk.cancelled)
            cursor = starts[i] + plannedLength(talk);
    }
    return starts;
}

} // namespace

QList<QTime> plannedStarts(const Programme &programme)
{
    const QList<qint64> starts = startSeconds(programme);
    QList<QTime> out;
    out.reserve(programme.talks.size());
    for (qsizetype i = 0; i < programme.talks.size(); ++i)
        out.append(starts.isEmpty() ? QTime() : timeOf(starts[i]));
    return out;
}

std::optional<QTime> plannedEnd(const Programme &programme)
{
    const QList<qint64> starts = startSeconds(programme);
    if (starts.isEmpty())
        return std::nullopt;
    for (qsizetype i = programme.talks.size() - 1; i >= 0; --i) {
        if (!programme.talks[i].cancelled)
            return timeOf(starts[i] + plannedLength(programme.talks[i]));
    }
    return std::nullopt;
}

bool Pace::operator==(const Pace &o) const
{
    return known == o.known && behindSeconds == o.behindSeconds && expectedEnd == o.expectedEnd;
}

Pace paceAt(const Programme &programme, int current, const QDateTime &now)
{
    const QList<qint64> starts = startSeconds(programme);
    if (starts.isEmpty())
        return {};
    const QList<Talk> &talks = programme.talks;

    // The session's day is the day its first talk actually started.
    QDate day;
    for (const Talk &talk : talks) {
        if (!talk.cancelled && talk.actualStart && talk.actualStart->isValid()) {
            const QDate d = talk.actualStart->toLocalTime().date();
            if (!day.isValid() || d < day)
                day = d;
        }
    }
    if (!day.isValid())
        return {};
    const auto onDay = [&day](const QDateTime &t) {
        const QDateTime local = t.toLocalTime();
        return day.daysTo(local.date()) * Day + secondsOf(local.time());
    };
    const qint64 nowSeconds = onDay(now);

    // Each talk's expected end, walking the talks in order. A held talk counts
    // as it went; the current one from its actual start (or from now, when
    // not started yet) for its planned length at least; every talk after it
    // keeps the offset to the talk before that the plan gives it (so gaps and
    // overlaps of the plan stay), which carries the present delay to the end.
    bool any = false;
    qint64 lastPlannedEnd = 0;  // of the last talk walked
    qint64 lastExpectedEnd = 0;
    for (qsizetype i = 0; i < talks.size(); ++i) {
        const Talk &talk = talks[i];
        if (talk.cancelled)
            continue;
        const qint64 plannedStart = starts[i];
        const qint64 length = plannedLength(talk);
        const bool started = talk.actualStart && talk.actualStart->isValid();
        qint64 expectedEnd;
        if (started && (i != current || talk.actualSeconds)) {
            const qint64 s = onDay(*talk.actualStart);
            expectedEnd = s + (talk.actualSeconds ? std::max<qint64>(0, *talk.actualSeconds) : length);
        } else if (started) {
            const qint64 s = onDay(*talk.actualStart);
            expectedEnd = std::max(s + length, nowSeconds);
        } else if (i < current) {
            // Passed over without being held: it takes no time, and the time
            // the plan gave it is no gap to wait out.
            lastPlannedEnd = plannedStart + length;
            continue;
        } else {
            qint64 s = any ? lastExpectedEnd + (plannedStart - lastPlannedEnd) : plannedStart;
            if (i == current || !any)
                s = std::max(s, nowSeconds);
            expectedEnd = s + length;
        }
        any = true;
        lastPlannedEnd = plannedStart + length;
        lastExpectedEnd = expectedEnd;
    }
    if (!any)
        return {};

    Pace pace;
    pace.known = true;
    // Measured against the end of the last talk the plan has.
    qint64 planned = 0;
    for (qsizetype i = talks.size() - 1; i >= 0; --i) {
        if (!talks[i].cancelled) {
            planned = starts[i] + plannedLength(talks[i]);
            break;
        }
    }
    pace.behindSeconds = int(std::clamp<qint64>(lastExpectedEnd - planned, -Day, Day));
    pace.expectedEnd = timeOf(lastExpectedEnd);
    return pace;
}

QString paceLine(const Pace &pace)
{
    if (!pace.known)
        return {};
    // Whole minutes, half a minute and more rounding away from the plan; the
    // end to the nearest minute.
    const int magnitude = std::abs(pace.behindSeconds);
    const int minutes = (magnitude + 30) / 60;
    // The expected end as the programme prints its times, 24-hour in either
    // language: an English locale's short format would give "3:42 PM" beside
    // a printed schedule of "15:42".
    const QTime end = timeOf(secondsOf(pace.expectedEnd) + 30);
    const QString endText = end.toString(QStringLiteral("HH:mm"));
    if (minutes == 0)
        return QCoreApplication::translate("Pace", "予定どおり、終了見込み %1").arg(endText);
    if (pace.behindSeconds > 0)
        return QCoreApplication::translate("Pace", "予定より %n 分遅れ、終了見込み %1", nullptr, minutes).arg(endText);
    return QCoreApplication::translate("Pace", "予定より %n 分早い、終了見込み %1", nullptr, minutes).arg(endText);
}
