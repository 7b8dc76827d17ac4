#include "fonts.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Lets Wayland desktops match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrin.Tavrin"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutions();
    Form1 form;
    form.showMaximized();
    return app.exec();
}
