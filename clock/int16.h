#pragma once

#include <cstdint>
#include <optional>

// Every number of the timer is a signed 16-bit integer. The arithmetic on them
// never wraps around: a result outside -32768..32767 comes back as an empty
// optional, and the caller decides what to skip.
using Int16 = std::int16_t;
using Checked16 = std::optional<Int16>;

Checked16 toInt16(long long value);
Checked16 add16(Checked16 a, Checked16 b);
Checked16 sub16(Checked16 a, Checked16 b);
Checked16 mul16(Checked16 a, Checked16 b);
