#include "clocktext.h"

namespace {

constexpr Int16 SecondsPerHour = 3600;

struct MinSec
{
    int m;
    int s;
};

// Time left until the boundary of `minutes`: the boundary minus the count,
// borrowing a minute when the seconds are not zero.
std::optional<MinSec> timeLeft(Int16 minutes, MinSec elapsed)
{
    if (elapsed.s == 0) {
        const Checked16 m = sub16(minutes, Int16(elapsed.m));
        return m ? std::optional<MinSec>({*m, 0}) : std::nullopt;
    }
    const Checked16 m = sub16(sub16(minutes, Int16{1}), Int16(elapsed.m));
    return m ? std::optional<MinSec>({*m, 60 - elapsed.s}) : std::nullopt;
}

// The countdown form, testing the phases in order. Empty when a boundary
// cannot be formed; the clock then keeps the elapsed form.
std::optional<MinSec> countdownTime(Int16 c, MinSec elapsed, const TimerState &state)
{
    const Checked16 talk = talkEnd(state);
    if (!talk)
        return std::nullopt;
    if (c < *talk)
        return timeLeft(state.time1, elapsed);
    const Checked16 total = totalEnd(state);
    if (!total)
        return std::nullopt;
    if (c < *total)
        return timeLeft(state.timesum, elapsed);
    const Checked16 over = sub16(Int16(elapsed.m), state.timesum);
    return over ? std::optional<MinSec>({*over, elapsed.s}) : std::nullopt;
}

} // namespace

QString twoDigits(int n)
{
    return QString(QStringLiteral("00") + QString::number(n)).right(2);
}

QString StrTime(Int16 &c, const TimerState &state)
{
    // The count is never negative; the extra step only keeps a corrupted one
    // inside 0..3599 instead of producing a text with a sign in it.
    c = Int16((c % SecondsPerHour + SecondsPerHour) % SecondsPerHour);
    MinSec shown{c / 60, c % 60};
    if (state.countdown == 1) {
        if (const auto left = countdownTime(c, shown, state))
            shown = *left;
    }
    return twoDigits(shown.m) + QLatin1Char(':') + twoDigits(shown.s);
}
