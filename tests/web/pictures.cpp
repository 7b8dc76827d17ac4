// The README's pictures of the browser view, taken headless in Debian's
// Chromium beside the real window: the window and the view page on a phone
// held upright in the discussion time, the remote on a phone, and the
// addresses window. Run by the target browser-pictures; by hand:
//   web-pictures FOLDER
// (the folder is taken as given from the folder the program starts in).

#include "addresswindow.h"
#include "application.h"
#include "chromium.h"
#include "formfixture.h"
#include "linkedview.h"
#include "pageface.h"
#include "webservice.h"
#include "webtestutil.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "web-pictures: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return fail("usage: web-pictures FOLDER");
    // Before the window's fixture moves to a folder of its own.
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!folder.exists())
        return fail("the folder does not exist");
    prepareApplication();
    provideWebSharing();
    Chromium browser;
    const QString error = browser.start(QSize(1024, 640));
    if (!error.isEmpty())
        return fail(qPrintable(error));

    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, port);
    Form1 &form = f.start(1024, 640);
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    if (!web.isOn())
        return fail("the browser view did not start");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    f.typeInto("Text1", QStringLiteral("1"), true);
    f.click("Command1");
    f.ticks(75);

    browser.setViewport(QSize(390, 844), 2.0);
    if (!browser.navigate(base + QLatin1Char('/')) || !pageShowsWindow(browser, f))
        return fail("the view page does not show the window's clock");
    const QString phoneFile = folder.filePath(QStringLiteral("web-phone.png"));
    if (!browser.screenshot(phoneFile))
        return fail("no screenshot of the view page");
    // The window and, beside it at the same height, the phone.
    const QImage window = f.form().grab().toImage();
    const QImage phone = QImage(phoneFile).scaledToHeight(window.height(), Qt::SmoothTransformation);
    QFile::remove(phoneFile);
    QImage both(window.width() + 24 + phone.width(), window.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, window);
    p.drawImage(window.width() + 24, 0, phone);
    p.end();
    if (!both.save(folder.filePath(QStringLiteral("web-view.png"))))
        return fail("web-view.png could not be written");

    browser.setViewport(QSize(390, 844), 2.0);
    if (!browser.navigate(base + sharingOf(web)->service()->remotePath())
        || !browser.waitFor(PageButtons, windowButtons(f)))
        return fail("the remote page does not show the window's buttons");
    if (!browser.screenshot(folder.filePath(QStringLiteral("web-remote.png"))))
        return fail("no screenshot of the remote page");
    if (!sharingOf(web)->addresses()->grab().save(folder.filePath(QStringLiteral("web-addresses.png"))))
        return fail("web-addresses.png could not be written");
    std::printf("web-pictures: web-view.png, web-remote.png and web-addresses.png in %s\n",
                qPrintable(QDir::toNativeSeparators(folder.path())));
    return 0;
}
