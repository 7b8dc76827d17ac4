#include "boottimeclock.h"

#include <time.h>

namespace {

#ifdef CLOCK_BOOTTIME
bool bootTimeWorks()
{
    timespec ts{};
    return clock_gettime(CLOCK_BOOTTIME, &ts) == 0;
}
#endif

} // namespace

std::chrono::nanoseconds BootTimeClock::now() const
{
#ifdef CLOCK_BOOTTIME
    // Decided once, so that readings never mix the origins of two clocks.
    static const bool useBootTime = bootTimeWorks();
    if (useBootTime) {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
#endif
    return std::chrono::steady_clock::now().time_since_epoch();
}
