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
    // A first tick later than a second after the press was held up: it was
    // due a second after the press at the latest.
    if (!m_firstTick)
        m_firstTick = std::min<std::chrono::nanoseconds>(m_clock.now() - m_started, 1s);
    // The tick draws the next second; any whole second by which the running
    // time is past that one was missed as well.
    const std::chrono::nanoseconds late = behind(*m_firstTick);
    const qint64 due = 1 + std::max<qint64>(0, late / 1s);
    m_drawn += due;
    return due;
}

qint64 RunningTime::missedAtStop()
{
    const std::chrono::nanoseconds late = behind(m_firstTick.value_or(1s));
    const qint64 due = late < 0s ? 0 : 1 + qint64(late / 1s);
    m_drawn += due;
    return due;
}

std::chrono::nanoseconds RunningTime::behind(std::chrono::nanoseconds firstTick) const
{
    const std::chrono::nanoseconds elapsed = m_clock.now() - m_started;
    return elapsed - firstTick - m_drawn * std::chrono::nanoseconds(1s);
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
