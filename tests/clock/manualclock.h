#pragma once

#include "steadyclock.h"

#include <QtGlobal>

// A steady clock that shows the time a test sets, in milliseconds from an
// arbitrary origin.
class ManualClock final : public SteadyClock
{
public:
    std::chrono::nanoseconds now() const override { return m_now; }

    void setMs(qint64 ms) { m_now = Origin + std::chrono::milliseconds(ms); }
    void advanceMs(qint64 ms) { m_now += std::chrono::milliseconds(ms); }

private:
    static constexpr std::chrono::nanoseconds Origin = std::chrono::hours(100);
    std::chrono::nanoseconds m_now = Origin;
};
