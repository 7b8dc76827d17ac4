#pragma once

#include <cstdint>

// Colours as the design writes them: &H00BBGGRR&, blue in the high byte and
// red in the low byte.
using BgrColour = std::uint32_t;

constexpr BgrColour ActiveColor = 0x00FFFF80;   // light cyan: pressing this button acts now
constexpr BgrColour InactiveColor = 0x00E0E0E0; // light grey: pressing it does nothing now

constexpr BgrColour Black = 0x00000000;
constexpr BgrColour Green = 0x0000FF00;
constexpr BgrColour Yellow = 0x0000FFFF;
constexpr BgrColour Red = 0x000000FF;

constexpr int redOf(BgrColour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(BgrColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(BgrColour c) { return static_cast<int>((c >> 16) & 0xFF); }
