#include "application.h"

#include "fonts.h"
#include "qttexts.h"

#include <QApplication>

void prepareApplication()
{
    // Lets Wayland desktops match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrin.Tavrin"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutions();
    installQtTexts(qApp);
}
