/*
 * Gives a timer record its start-up values and derives from its minutes the phase boundaries in
 * seconds, the range checks and the warning lead used at start-up.
 */
#include "timerstate.h"

void setStartupValues(TimerState &state)
{
    state.time1 = 8;
    state.time2 = 2;
    state.time3 = 1;
    state.countdown = 1;
    state.file1 = QStringLiteral("Tavrin-bell1.wav");
    state.file2 = QStringLiteral("Tavrin-bell2.wav");
    state.file3 = QStringLiteral("Tavrin-bell3.wav");
    state.message1 = QStringLiteral("口演時間");
    state.message2 = QStringLiteral("討論時間");
    state.message3 = QStringLiteral("時間超過");
    state.message4 = QStringLiteral("分超過");
}

Checked16 warningSecond(const TimerState &state)
{
    return mul16(sub16(state.time1, state.time3), Int16{60});
}

Checked16 talkEnd(const TimerState &state)
{
    return mul16(state.time1, Int16{60});
}

// Reads the stored timesum, which setStartupValues() leaves alone, so the sum has to be written
// first: 8 + 2 minutes give 600.
Checked16 totalEnd(const TimerState &state)
{
    return mul16(state.timesum, Int16{60});
}

bool isWorkingMinutes(Checked16 minutes)
{
    return minutes && *minutes >= -MaxBoundaryMinutes && *minutes <= MaxBoundaryMinutes;
}

bool hasWorkingDurations(Int16 time1, Int16 time2, Int16 time3)
{
    return isWorkingMinutes(time1) && isWorkingMinutes(add16(time1, time2))
        && isWorkingMinutes(sub16(time1, time3));
}

bool startupTicksWarning(Int16 time1, Int16 time3)
{
    return time3 != 0 && time3 < time1;
}

// With a talk of 8, a lead of 3 or -2 becomes 1, while 0 and 8 stay.
Int16 startupWarningLead(Int16 time1, Int16 time3)
{
    return startupTicksWarning(time1, time3) ? Int16{1} : time3;
}
