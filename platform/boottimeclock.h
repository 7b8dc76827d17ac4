#pragma once

#include "steadyclock.h"

// The steady clock the timer runs on. On Linux it is CLOCK_BOOTTIME, which
// also counts the time the machine spends suspended, so a talk timed across a
// closed lid still shows the time that passed; elsewhere the system's steady
// clock.
class BootTimeClock final : public SteadyClock
{
public:
    std::chrono::nanoseconds now() const override;
};
