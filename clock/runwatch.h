#pragma once

#include "clockface.h"

#include <QObject>

#include <functional>

// One run of the clock, from its Start to its Reset, followed from the run
// state a clock source publishes: when it begins and ends, and how long the
// clock ran in it, Stops left out. Whatever keeps a record of the talks
// timed (the log, the session's programme) counts the same seconds through
// this.
class RunWatch : public QObject
{
    Q_OBJECT

public:
    using MonotonicMs = std::function<qint64()>;

    explicit RunWatch(const ClockSource *source, QObject *parent = nullptr);

    // Where the running time comes from; a steady clock unless a test sets its own.
    void setClock(MonotonicMs monotonic);

    bool inRun() const { return m_inRun; }
    int stops() const { return m_stops; }
    // The run's running time: up to its last Stop, and on to this moment
    // while the clock runs.
    qint64 runningMs() const;

    // The run in progress ends without a Reset (the window is closing, which
    // stops a running clock): ended(false) with the time up to now.
    void endWithoutReset();

signals:
    // Ready to Running: a run begins.
    void started();
    // Paused to Ready (Reset), or endWithoutReset(). runningMs() and stops()
    // still tell the run that ended.
    void ended(bool reset);

private:
    void follow(const ClockFace &face);

    MonotonicMs m_monotonic;
    RunState m_run = RunState::Ready;
    bool m_inRun = false;
    qint64 m_runningMs = 0;  // up to the last Stop
    qint64 m_runningSince = 0;
    int m_stops = 0;
};
