#pragma once

#include "language.h"

#include <QString>

// What the program sets up once, before its window exists: the style whose
// colours the controls rely on, the stand-ins for the design's fonts, Qt's
// own texts in the interface's language (see language.h), and the desktop
// entry the window belongs to. The help viewer's process sets up the same.
void prepareApplication(Language language = Language::Japanese);

// The language this run starts in, by the rule of chooseLanguage(): the
// options file in folder, whether "Tavrin.cfg" is there, the desktop's.
LanguageChoice startLanguage(const QString &folder);
