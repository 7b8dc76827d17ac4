#pragma once

#include <array>

class Label;

// The layout of a clock and the banners under it for a client area of
// W x H pixels: the clock at W / 4 points (a text longer than "mm:ss" as
// wide as five characters at that size), its top at H / 6, centred; every
// banner, shown or not, on the clock's bottom edge at D / 3 points (D the
// height left under the clock), centred on its own width. Widths and heights
// are read back from the labels after each change of font, never computed.
void layOutClock(Label *clock, const std::array<Label *, 3> &banners, float W, float H);
