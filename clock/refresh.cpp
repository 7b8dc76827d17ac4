#include "refresh.h"

#include "clocktext.h"

#include <algorithm>

namespace {

BgrColour phaseColour(Int16 c, const TimerState &state)
{
    const Checked16 total = totalEnd(state);
    if (total && c >= *total)
        return Red;
    const Checked16 talk = talkEnd(state);
    if (talk && c >= *talk)
        return Yellow;
    return Green;
}

void applyCues(Int16 c, const TimerState &state, Refresh &r)
{
    if (const Checked16 total = totalEnd(state)) {
        if (c > *total) {
            if (c % 60 == 0) {
                r.bell = 3;
                if (const Checked16 over = sub16(Int16(c / 60), state.timesum))
                    r.overCaption = minutesOverText(*over, state.message4);
            }
            return;
        }
        if (c == *total) {
            r.bell = 3;
            r.banners = BannerVisibility{false, false, true};
            // The banner may still carry the minutes over of an earlier run,
            // or of this one before the durations were lengthened.
            r.overCaption = state.message3;
            return;
        }
    }
    if (const Checked16 talk = talkEnd(state); talk && c == *talk) {
        r.bell = 2;
        r.banners = BannerVisibility{false, true, false};
        return;
    }
    if (const Checked16 warning = warningSecond(state); warning && c == *warning) {
        r.bell = 1;
        return;
    }
    if (c == 0)
        r.banners = BannerVisibility{true, false, false};
}

} // namespace

QString minutesOverText(int minutes, const QString &suffix)
{
    // The leading blank stands where a minus sign would be.
    return QLatin1Char(' ') + QString::number(minutes) + suffix;
}

Refresh refresh(TimerState &state)
{
    Refresh r;
    r.colour = phaseColour(state.t, state);
    r.text = StrTime(state.t, state);
    applyCues(state.t, state, r);
    return r;
}

std::optional<Refresh> tick(TimerState &state)
{
    if (state.sw != 1)
        return std::nullopt;
    Refresh r = refresh(state);
    // At the largest count the clock stays where it is.
    state.t = add16(state.t, Int16{1}).value_or(state.t);
    return r;
}

namespace {

// A catch-up draws its last hour second by second; before that only the
// seconds with a cue, which all fall on whole minutes. The seconds left out
// change only the text and the colour, which the last one sets again.
constexpr qint64 DrawnInFull = 3600;
constexpr qint64 MaxCuesBefore = qint64(MaxCount) / 60 + 1;

// The bells of the refreshes, each once, ordered by its latest cue.
QList<int> latestBells(const QList<Refresh> &refreshes)
{
    qsizetype latest[4] = {-1, -1, -1, -1};
    for (qsizetype i = 0; i < refreshes.size(); ++i)
        latest[refreshes[i].bell] = i;
    QList<int> bells;
    for (int bell = 1; bell <= 3; ++bell) {
        if (latest[bell] >= 0)
            bells.append(bell);
    }
    std::sort(bells.begin(), bells.end(), [&latest](int a, int b) { return latest[a] < latest[b]; });
    return bells;
}

} // namespace

CatchUp catchUp(TimerState &state, qint64 seconds)
{
    CatchUp c;
    if (state.sw != 1 || seconds <= 0)
        return c;
    // Once the count stands at its largest, every further tick draws it
    // again; drawing it once is the same.
    seconds = std::min<qint64>(seconds, qint64(MaxCount) - std::max<Int16>(state.t, 0) + 1);
    const qint64 everySecondFrom = seconds - DrawnInFull;
    c.refreshes.reserve(std::min(seconds, DrawnInFull + MaxCuesBefore));
    for (qint64 i = 0; i < seconds; ++i) {
        Refresh r = *tick(state);
        if (i >= everySecondFrom || r.bell || r.banners || r.overCaption)
            c.refreshes.append(std::move(r));
    }
    c.bells = latestBells(c.refreshes);
    return c;
}
