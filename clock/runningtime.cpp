#include "runningtime.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The timer's ordinary accuracy: a tick this little before a second is due
// is that second's tick. After a stall the timer takes up a new phase, which
// may put its ticks right at the edge of a second; without this margin a few
// ms of jitter there would hold a second back at one tick and skip it at the
// next.
constexpr std::chrono::nanoseconds TickTolerance = 20ms;

} // namespace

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
    const std::chrono::nanoseconds late = behind(*m_firstTick) + TickTolerance;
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
