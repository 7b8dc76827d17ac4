/*
 * Times a run of the clock from the run states the source publishes, leaving out the pauses.
 * Finished stretches add up in m_runningMs and the open one counts from m_runningSince, so
 * replacing the clock in mid-stretch would mix two time bases.
 */
#include "runwatch.h"

#include <QElapsedTimer>

#include <memory>

RunWatch::RunWatch(const ClockSource *source, QObject *parent)
    : QObject(parent)
    , m_run(source->face().run)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    setClock([timer] { return timer->elapsed(); });
    connect(source, &ClockSource::changed, this, &RunWatch::follow);
}

void RunWatch::setClock(MonotonicMs monotonic)
{
    m_monotonic = std::move(monotonic);
}

qint64 RunWatch::runningMs() const
{
    if (m_inRun && m_run == RunState::Running)
        return m_runningMs + (m_monotonic() - m_runningSince);
    return m_runningMs;
}

void RunWatch::follow(const ClockFace &face)
{
    const RunState was = m_run;
    m_run = face.run;
    // Most changes of the face, such as a new second's text, leave the run state as it was.
    if (was == m_run)
        return;
    if (was == RunState::Ready && m_run == RunState::Running) {
        m_inRun = true;
        m_runningMs = 0;
        m_stops = 0;
        m_runningSince = m_monotonic();
        emit started();
    } else if (was == RunState::Running && m_run == RunState::Paused) {
        // Running 5000 ms, pausing, then running 3000 ms more gives 8000.
        m_runningMs += m_monotonic() - m_runningSince;
        ++m_stops;
    } else if (was == RunState::Paused && m_run == RunState::Running) {
        m_runningSince = m_monotonic();
    } else if (was == RunState::Paused && m_run == RunState::Ready && m_inRun) {
        m_inRun = false;
        emit ended(true);
    }
}

void RunWatch::endWithoutReset()
{
    if (!m_inRun)
        return;
    // Read before m_inRun is cleared, or the open stretch would be lost.
    m_runningMs = runningMs();
    m_inRun = false;
    emit ended(false);
}
