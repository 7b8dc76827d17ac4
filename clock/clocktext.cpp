#include "clocktext.h"

#include <algorithm>

namespace {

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

namespace {

// Minutes as the clock writes them: a leading zero below 10, every digit
// from 10 on.
QString minuteDigits(int n)
{
    return n < 10 ? twoDigits(n) : QString::number(n);
}

} // namespace

QString StrTime(Int16 c, const TimerState &state)
{
    // The count is never negative; a corrupted one shows as 0 rather than
    // as a text with a sign in it.
    c = std::max<Int16>(c, 0);
    MinSec shown{c / 60, c % 60};
    if (state.countdown == 1) {
        if (const auto left = countdownTime(c, shown, state))
            shown = *left;
    }
    return minuteDigits(shown.m) + QLatin1Char(':') + twoDigits(shown.s);
}
