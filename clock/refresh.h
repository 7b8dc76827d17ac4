#pragma once

#include "colours.h"
#include "timerstate.h"

#include <QList>
#include <QString>

#include <optional>

// Shown state of the three phase banners, always applied in this order.
struct BannerVisibility
{
    bool talk;       // Label17
    bool discussion; // Label9
    bool over;       // Label15

    bool operator==(const BannerVisibility &o) const
    {
        return talk == o.talk && discussion == o.discussion && over == o.over;
    }
};

// What one refresh asks of the window: the clock's colour and text always; a
// bell, the banners and the minutes-over caption only when a cue says so.
struct Refresh
{
    BgrColour colour = Green;
    QString text;
    int bell = 0; // 1, 2 or 3; 0 for none
    std::optional<BannerVisibility> banners;
    std::optional<QString> overCaption;
};

// The refresh rules for the count t. It judges the count alone each time and
// keeps no state of its own. A rule whose boundary does not fit 16 bits is
// skipped; the others still apply.
Refresh refresh(TimerState &state);

// The one-second tick: while sw is 1, refresh and then advance the count,
// which stays at MaxCount once it is there. Empty when the clock is stopped
// and the tick does nothing.
std::optional<Refresh> tick(TimerState &state);

// Several running ticks drawn at once, when the ticks fell behind the time
// the clock has run: every second is refreshed in order, so colour, text,
// banners and the minutes-over caption end as the ticks would have left
// them, but each bell rings at most once, for its latest cue.
struct CatchUp
{
    QList<Refresh> refreshes; // in order; the last one is what the clock shows
    QList<int> bells;         // in the order of each channel's latest cue
};

// Draws `seconds` running ticks (none while the clock is stopped). Of a
// catch-up longer than an hour, only the last hour is drawn second by
// second, and before it the seconds that carry a cue: it ends exactly as the
// whole would. Past MaxCount the ticks draw that count once.
CatchUp catchUp(TimerState &state, qint64 seconds);

// " n" followed by message4: the banner text for n whole minutes over.
QString minutesOverText(int minutes, const QString &suffix);
