#pragma once

#include "timerstate.h"

#include <QString>

// The clock text "mm:ss" for the count c, with every digit of the minutes:
// at least two, three from 100 minutes on ("120:00"). In countdown mode the
// text is the time left in the current phase, and past the total end the
// time over.
QString StrTime(Int16 c, const TimerState &state);

// Last two digits of a non-negative number, with a leading zero below 10.
QString twoDigits(int n);
