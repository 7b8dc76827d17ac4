#pragma once

#include "int16.h"

#include <QString>

// Everything the timer knows. Form1 owns exactly one and its handlers read and
// write the fields directly. A new record holds zeros and empty texts; the
// start-up values come from setStartupValues() or from the settings file.
struct TimerState
{
    Int16 time1 = 0;     // talk time, minutes
    Int16 time2 = 0;     // discussion time, minutes
    Int16 time3 = 0;     // warning lead: 1 = bell 1 one minute before the talk end
    Int16 countdown = 0; // 1 = show the time left in the current phase
    QString file1;       // bell 1, warning
    QString file2;       // bell 2, end of the talk time
    QString file3;       // bell 3, end of the total time and every further minute
    QString message1;    // caption of the talk banner
    QString message2;    // caption of the discussion banner
    QString message3;    // caption of the time-over banner
    QString message4;    // suffix of the minutes-over text
    Int16 timesum = 0;   // time1 + time2
    Int16 sw = 0;        // 1 while the clock runs
    Int16 t = 0;         // elapsed seconds; the count the next running tick draws
};

// The largest count t holds, 9 h 6 min 7 s: the clock counts up to it and
// then stays on it for as long as it runs. Every boundary the minute boxes
// accept, 546 minutes at most, lies below it.
constexpr Int16 MaxCount = 32767;

// The eleven stored fields as they are when there is no settings file.
void setStartupValues(TimerState &state);

// Phase boundaries in seconds, formed afresh at each use. Empty when the
// minutes behind them do not fit a 16-bit count of seconds.
Checked16 warningSecond(const TimerState &state);
Checked16 talkEnd(const TimerState &state);
Checked16 totalEnd(const TimerState &state);

// Minutes whose boundary in seconds still fits 16 bits: 546 * 60 = 32760.
constexpr Int16 MaxBoundaryMinutes = 546;

bool isWorkingMinutes(Checked16 minutes);

// True when talk time, total and warning second all stay within the working
// range, so that every boundary can be formed.
bool hasWorkingDurations(Int16 time1, Int16 time2, Int16 time3);

// Start-up ticks the warning box for a lead read from the file that is not 0
// and is below the talk time; ticking it makes the lead 1.
bool startupTicksWarning(Int16 time1, Int16 time3);

// The warning lead that start-up leaves in time3: 1 where it ticks the box,
// otherwise the lead as it was read.
Int16 startupWarningLead(Int16 time1, Int16 time3);
