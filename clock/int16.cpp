#include "int16.h"

#include <limits>

Checked16 toInt16(long long value)
{
    if (value < std::numeric_limits<Int16>::min() || value > std::numeric_limits<Int16>::max())
        return std::nullopt;
    return static_cast<Int16>(value);
}

// The operands are widened to long long, where no product or sum of two
// 16-bit values can overflow, and the result is range-checked once.
Checked16 add16(Checked16 a, Checked16 b)
{
    if (!a || !b)
        return std::nullopt;
    return toInt16(static_cast<long long>(*a) + *b);
}

Checked16 sub16(Checked16 a, Checked16 b)
{
    if (!a || !b)
        return std::nullopt;
    return toInt16(static_cast<long long>(*a) - *b);
}

Checked16 mul16(Checked16 a, Checked16 b)
{
    if (!a || !b)
        return std::nullopt;
    return toInt16(static_cast<long long>(*a) * *b);
}
