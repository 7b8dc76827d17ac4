#pragma once

#include "refresh.h"
#include "steadyclock.h"
#include "timerstate.h"

#include <chrono>
#include <optional>

// The time the clock has run since Start or Continue, read from a steady
// clock, against the seconds the ticks have drawn since then. A tick that
// comes on time draws one second; when the running time is a whole second or
// more ahead of the count (a stall of the event loop, a suspended machine),
// the tick draws the missed seconds as well.
//
// The one-second timer runs from start-up and keeps its own phase, so the
// first tick comes at any moment within a second of the press. Each later
// second is due a whole number of seconds after that first tick, so a tick a
// few milliseconds early or late never counts as a missed second.
class RunningTime
{
public:
    explicit RunningTime(const SteadyClock &clock);

    // Start and Continue: the next tick draws the first second of this run.
    void start();
    // At a running tick: the seconds to draw now, at least one.
    qint64 dueAtTick();
    // At Stop: the seconds whose tick was due before the press but has not
    // drawn them, usually none. Counts them as drawn.
    qint64 missedAtStop();

private:
    // How far the running time is past the moment the next second to draw
    // was due; negative while that second is still to come.
    std::chrono::nanoseconds behind(std::chrono::nanoseconds firstTick) const;

    const SteadyClock &m_clock;
    std::chrono::nanoseconds m_started{0};
    std::optional<std::chrono::nanoseconds> m_firstTick; // since m_started
    qint64 m_drawn = 0;                                    // seconds drawn since m_started
};

// A tick with the running time: while sw is 1, draws the seconds due now,
// in order. Empty when the clock is stopped.
CatchUp timedTick(TimerState &state, RunningTime &running);

// What Stop draws before the clock stops: the seconds a stall kept from the
// ticks. Empty when the clock is stopped or the ticks were on time.
CatchUp missedBeforeStop(TimerState &state, RunningTime &running);
