#pragma once

#include "timerstate.h"

#include <QString>

// The clock text "mm:ss" for the count c. c is reduced modulo 3600 in place
// first (the caller passes the field t itself), so after an hour the count,
// the text and every cue start again from 0. In countdown mode the text is
// the time left in the current phase, and past the total end the time over.
QString StrTime(Int16 &c, const TimerState &state);

// Last two digits of a non-negative number, with a leading zero below 10.
QString twoDigits(int n);
