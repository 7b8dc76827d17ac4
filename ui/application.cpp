/*
 * Prepares a process for its first window and picks its starting language; both jobs only hand
 * values on to the helpers that do the work.
 */
#include "application.h"

#include "fonts.h"
#include "language.h"

#include "options.h"
#include "settingsfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

void prepareApplication(Language language)
{
    // Lets Wayland desktops match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrin.Tavrin"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutions();
    setInterfaceLanguage(language);
}

LanguageChoice startLanguage(const QString &folder)
{
    const Options options = OptionsFile(folder).load().options;
    // Only existence counts: even an empty settings file marks the folder as used before.
    const bool usedBefore = QFileInfo::exists(QDir(folder).filePath(SettingsFileName));
    return chooseLanguage(languageFromCode(options.language), usedBefore, languageOfEnvironment());
}
