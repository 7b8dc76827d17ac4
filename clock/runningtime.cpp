#include "runningtime.h"

#include <algorithm>

using namespace std::chrono_literals;

RunningTime::RunningTime(const SteadyClock &clock)
    : m_clock(clock)
{
}

void RunningTime::start()
{
    m_started = m_clock.now();
    m_firstTick.reset();
    m_drawn = 0;
}

qint64 RunningTime::dueAtTick()
{
    const std::chrono::nanoseconds e = elapsed();
    // A first tick later than a second after the press was held up; it was
    // due a second after the press at the latest.
    if (!m_firstTick)
        m_firstTick = std::min<std::chrono::nanoseconds>(e, 1s);
    const qint64 due = 1 + missed(e, *m_firstTick);
    m_drawn += due;
    return due;
}

qint64 RunningTime::missedAtStop()
{
    const std::chrono::nanoseconds e = elapsed();
    const qint64 due = missed(e, m_firstTick.value_or(std::min<std::chrono::nanoseconds>(e, 1s)));
    m_drawn += due;
    return due;
}

std::chrono::nanoseconds RunningTime::elapsed() const
{
    return m_clock.now() - m_started;
}

// Seconds due before the next one to draw: the next second is due at
// firstTick + m_drawn seconds, and every further whole second past it is one
// the ticks missed.
qint64 RunningTime::missed(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds firstTick) const
{
    const std::chrono::nanoseconds behind = elapsed - firstTick - m_drawn * std::chrono::nanoseconds(1s);
    return behind < 1s ? 0 : qint64(behind / 1s);
}

CatchUp timedTick(TimerState &state, RunningTime &running)
{
    if (state.sw != 1)
        return {};
    return catchUp(state, running.dueAtTick());
}

CatchUp missedBeforeStop(TimerState &state, RunningTime &running)
{
    if (state.sw != 1)
        return {};
    return catchUp(state, running.missedAtStop());
}
