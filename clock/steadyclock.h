#pragma once

#include <chrono>

// A clock that only moves forward, read for the time the timer has run. The
// program's own keeps counting while the machine is suspended; a test moves
// one by hand.
class SteadyClock
{
public:
    virtual ~SteadyClock() = default;

    // Time since an arbitrary origin that stays fixed while the program runs.
    virtual std::chrono::nanoseconds now() const = 0;
};
