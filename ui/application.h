#pragma once

// What the program sets up once, before its window exists: the style whose
// colours the controls rely on, the stand-ins for the design's fonts, and the
// desktop entry the window belongs to.
void prepareApplication();
