#include <cstdio>

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QMessageBox>
#include <QString>

// Shows the launcher's failure in a small window, for a start from the
// desktop menu, where nobody reads the launcher's standard error.
//   tavrin-notice TITLE MESSAGE
// Returns when the window is closed. Without a screen to show it on the
// window could never be seen or closed, so it ends at once with status 1.
int main(int argc, char *argv[])
{
    // Qt aborts when no platform plugin can start, as with a display that
    // cannot be reached; offscreen as the last choice always starts and is
    // then refused below.
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = "wayland;xcb";
    qputenv("QT_QPA_PLATFORM", platforms + ";offscreen");

    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE MESSAGE\n", argv[0]);
        return 2;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return 1;

    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIN_APP_ID));
    // Plain text: the message holds folder names, which may look like markup.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrin"), QString(), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromLocal8Bit(argv[1]) + QLatin1String("\n\n") + QString::fromLocal8Bit(argv[2]));
    box.setWindowIcon(QIcon::fromTheme(QStringLiteral("tavrin")));
    box.exec();
    return 0;
}
