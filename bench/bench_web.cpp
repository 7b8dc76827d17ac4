// The browser view's cost and speed. Cost added to a tick: thread CPU time
// of publishing one face to the service and writing it out to every page,
// with 0, 1, 10 and 100 pages connected from a thread of their own, median
// of the ticks. Speed: from the window's tick to the new clock text in a
// page in headless Chromium, against the same tick to a plain WebSocket
// client in this process. Everything runs on 127.0.0.1.

#include "benchutil.h"

#include "application.h"
#include "chromium.h"
#include "form1.h"
#include "webservice.h"
#include "websharing.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebSocket>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Wall-clock time, because the page reports its times as milliseconds since the same epoch; a
// monotonic reading from this process could not be subtracted from them.
double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Neighbouring values of n give different clock texts, so each tick publishes a changed face. n =
// 75 gives 01:15, and 3600 wraps to 00:00.
ClockFace faceAt(int n)
{
    ClockFace f;
    f.text = QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60);
    f.banners = {true, false, false};
    f.talkCaption = QStringLiteral("口演時間");
    f.discussionCaption = QStringLiteral("討論時間");
    f.overCaption = QStringLiteral("時間超過");
    f.run = RunState::Running;
    f.caption1 = QStringLiteral("リセット");
    f.caption3 = QStringLiteral("停止");
    return f;
}

// Pages that only read, on a thread of their own, counting what they got.
class Pages : public QObject
{
public:
    // Both counters are raised on the pages' thread and read from the measuring thread, hence
    // atomic.
    std::atomic<int> open{0};
    std::atomic<long> received{0};
    std::vector<std::unique_ptr<QWebSocket>> sockets;

    // Must run on the thread this object was moved to, so that the sockets are created there and
    // their signals are handled there. The origin is the service's own http address, as a page
    // loaded from it would send.
    void connectAll(const QString &origin, const QUrl &url, int n)
    {
        for (int i = 0; i < n; ++i) {
            sockets.push_back(std::make_unique<QWebSocket>(origin));
            QWebSocket *s = sockets.back().get();
            connect(s, &QWebSocket::connected, this, [this] { ++open; });
            connect(s, &QWebSocket::textMessageReceived, this, [this] { ++received; });
            s->open(url);
        }
    }
};

// Runs this thread's event loop in slices of up to 5 ms until the condition holds or time is up.
// The service lives on this thread, so without it no connection would be accepted and nothing
// written. The condition is tested once more at the end, so one met just at the deadline still
// counts.
template<typename F>
bool serveUntil(F done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Gives the median cost of a tick in microseconds, or NAN when the service does not start or the
// pages do not all connect. Port 0 lets the system pick a free port, which is then read back for
// the addresses.
double tickCostUs(int viewers, int ticks)
{
    ClockSource source;
    WebService service(&source);
    service.setConnectionsPerAddress(WebService::MaxConnections); // every page is on this machine
    if (!service.start(QHostAddress::LocalHost, 0).ok)
        return NAN;
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(service.port());
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(service.port()));

    QThread thread;
    Pages pages;
    pages.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&pages, [&] { pages.connectAll(origin, url, viewers); });
    // Both ends must agree that every page is connected before the first tick, or the early ticks
    // would be measured with fewer viewers.
    if (!serveUntil([&] { return service.connectedPages() == viewers && pages.open == viewers; }, 20000))
        return NAN;

    QVector<double> costs;
    for (int i = 0; i < ticks; ++i) {
        // Read before publishing, so that a quick answer is not missed. With 10 viewers and 30
        // messages so far, the tick is over at 40.
        const long expected = pages.received + viewers;
        const std::int64_t t0 = bench::threadCpuNs();
        source.publish(faceAt(i + 1));
        serveUntil([&] { return service.queuedBytes() == 0; }, 1000);
        // The clock counts this thread alone, so what the pages spend on reading is left out. The
        // wait that follows is not timed; it keeps one tick's messages from running into the next.
        costs << (bench::threadCpuNs() - t0) / 1000.0;
        serveUntil([&] { return pages.received >= expected; }, 2000);
    }
    // The sockets are destroyed on the thread that made them, and the call blocks until that is
    // done. It has to come before quit(), while that thread still has an event loop to run it.
    QMetaObject::invokeMethod(&pages, [&] { pages.sockets.clear(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return bench::median(costs);
}

// The window's clock text from its tick to a page: in Chromium, and in a
// plain client in this process.
void pageLatency(int ticks)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time it is removed.
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    QFile ini(dir.filePath(QStringLiteral("Tavrin-options.ini")));
    ini.open(QIODevice::WriteOnly);
    // Listening on port 0 finds a free port for the options file; closing the probe releases it
    // again.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    ini.write(QStringLiteral("[web]\naddress=127.0.0.1\nport=%1\n").arg(probe.serverPort()).toLatin1());
    probe.close();
    ini.close();
    {
        // The inner scope ends the window, the sharing and the browser before the folder goes. The
        // window is declared first and so outlives the sharing, whose host points to it and its
        // clock source.
        Form1 form;
        form.resize(1024, 640);
        form.show();
        WebHost host;
        host.window = &form;
        host.source = form.clockSource();
        host.press = [&form](RunButton button) { form.press(button); };
        host.startDirectory = dir.path();
        WebSharing web(host);
        web.startAtLaunch(quint16(0));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(web.service()->port());
        if (!web.isOn())
            return;

        Chromium browser;
        const QString error = browser.start(QSize(1024, 640));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        browser.navigate(base + QLatin1Char('/'));
        browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000);
        // Installed once the page is live. It files the time of each change under the new clock
        // text, as epoch milliseconds to match epochMs(). The observer runs when the text has
        // changed, before the browser paints it. The closing true gives evaluate() a plain value.
        browser.evaluate(QStringLiteral(
            "window.seen = {}; new MutationObserver(() => {"
            " window.seen[document.getElementById('clock').textContent] = performance.timeOrigin + performance.now();"
            "}).observe(document.getElementById('clock'), {childList: true, characterData: true, subtree: true}); true"));

        QWebSocket plain(base);
        QMap<QString, double> heard;
        QObject::connect(&plain, &QWebSocket::textMessageReceived, [&heard](const QString &m) {
            // Messages without a face are skipped.
            const QJsonObject face = QJsonDocument::fromJson(m.toUtf8())[QLatin1String("face")].toObject();
            if (!face.isEmpty())
                heard.insert(face[QLatin1String("text")].toString(), epochMs());
        });
        plain.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(web.service()->port())));
        serveUntil([&] { return plain.state() == QAbstractSocket::ConnectedState; }, 5000);

        form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QMap<QString, double> ticked;
        for (int i = 0; i < ticks; ++i) {
            // Taken before the tick, so the window's own work is part of the latency. The tick is
            // called directly instead of waiting for a real second.
            const double at = epochMs();
            form.Timer1_Timer();
            ticked.insert(form.findChild<QLabel *>(QStringLiteral("Label3"))->text(), at);
            // Lets the event loop send the face and hear the plain client before the next tick.
            QTest::qWait(40);
        }
        QTest::qWait(300);
        const QJsonObject seen = browser.evaluate(QStringLiteral("window.seen")).toObject();
        QVector<double> page;
        QVector<double> client;
        // Ticks and arrivals are matched by clock text: 00:05 ticked at 1000.0 and seen at 1012.5
        // gives 12.5 ms. A text that never arrived adds no sample.
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it) {
            if (seen.contains(it.key()))
                page << seen[it.key()].toDouble() - it.value();
            if (heard.contains(it.key()))
                client << heard[it.key()] - it.value();
        }
        // A median needs samples from at least half the ticks, 30 of 60; otherwise NAN is
        // reported.
        bench::report(QStringLiteral("web.page_ms"), page.size() >= ticks / 2 ? bench::median(page) : NAN);
        bench::report(QStringLiteral("web.page_p90_ms"), bench::percentile(page, 90));
        bench::report(QStringLiteral("web.client_ms"), client.size() >= ticks / 2 ? bench::median(client) : NAN);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. A platform already chosen in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    prepareApplication();
    QCommandLineParser args;
    args.addOptions({{"ticks", "ticks per figure", "n", "120"}});
    args.process(app);
    const int ticks = std::max(10, args.value(QStringLiteral("ticks")).toInt());

    bench::report(QStringLiteral("web.ticks"), ticks);
    for (int viewers : {0, 1, 10, 100})
        bench::report(QStringLiteral("web.tick_us.%1").arg(viewers), tickCostUs(viewers, ticks));
    pageLatency(std::min(ticks, 60));
    return 0;
}
