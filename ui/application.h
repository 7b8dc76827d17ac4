#pragma once

// What the program sets up once, before its window exists: the style whose
// colours the controls rely on, the stand-ins for the design's fonts, Qt's
// own texts in the interface's language (see qttexts.h), and the desktop
// entry the window belongs to. The help viewer's process sets up the same.
void prepareApplication();
