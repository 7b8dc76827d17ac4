#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

// Qt's own texts: the standard buttons of notices and dialogs, the context
// menus of the line edits and of the help viewer's page, the file dialog,
// the command line parser's messages. Qt ships them in catalogues
// qtbase_<language>.qm in its translations folder.
//
// Which language: that of the program's own texts (see language.h), never
// the desktop's locale alone. English needs no catalogue: Qt's texts are
// English in the source.
inline constexpr char InterfaceLanguage[] = "ja";

// Qt's translations folder of this installation.
QString qtTranslationsFolder();

// Installs Qt's catalogue for the language on the application, from the
// folder, and hands it back; removing it is the caller's. Without one the
// program runs on with Qt's English texts, says so in one line on standard
// error and returns null: a missing catalogue never stops the timer.
std::unique_ptr<QTranslator> installQtTexts(const QString &language = QString::fromLatin1(InterfaceLanguage),
                                            const QString &folder = qtTranslationsFolder());

// For texts Qt makes before there is an application object to translate
// them (the command line is read first): Qt's English text, made from
// source in context with one argument, in the language's catalogue; the
// English text itself when it was not made from that source or there is no
// catalogue.
QString qtTextBeforeApplication(const QString &english, const char *context, const char *source,
                                const QString &language = QString::fromLatin1(InterfaceLanguage),
                                const QString &folder = qtTranslationsFolder());
