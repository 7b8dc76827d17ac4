// A page of the browser view as Debian's headless Chromium shows it, for the
// end-to-end scripts: opens URL and waits until the script CONDITION (a
// JavaScript expression) is true in it, at most SECONDS. On success prints
// the page's visible text and exits 0; otherwise prints that text (or the
// reason) on stderr and exits 1. Only loopback addresses are opened.
//   pageprobe URL CONDITION [SECONDS] [SCREENSHOT.png]

#include "chromium.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: pageprobe URL CONDITION [SECONDS] [SCREENSHOT.png]\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const QString host = QUrl(url).host();
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("::1")) {
        std::fprintf(stderr, "pageprobe: only 127.0.0.1 or ::1, not %s\n", qPrintable(host));
        return 2;
    }
    const QString condition = QString::fromLocal8Bit(argv[2]);
    const int seconds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10;

    Chromium browser;
    const QString error = browser.start(QSize(1024, 640));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "pageprobe: %s\n", qPrintable(error));
        return 1;
    }
    // A browser just started may miss its first navigation, and the first
    // browser of a fresh machine makes its caches first: a few more tries.
    bool loaded = false;
    for (int attempt = 0; attempt < 4 && !loaded; ++attempt)
        loaded = browser.navigate(url);
    if (!loaded) {
        std::fprintf(stderr, "pageprobe: %s did not load\n", qPrintable(url));
        return 1;
    }
    const bool met = browser.waitFor(QStringLiteral("Boolean(%1)").arg(condition), true, seconds * 1000);
    const QString text = browser.evaluate(QStringLiteral("document.body.innerText")).toString();
    if (argc > 4)
        browser.screenshot(QString::fromLocal8Bit(argv[4]));
    std::fprintf(met ? stdout : stderr, "%s\n", qPrintable(text));
    return met ? 0 : 1;
}
