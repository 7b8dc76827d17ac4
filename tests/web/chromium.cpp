/*
 * Runs Chromium as a child process and turns its asynchronous DevTools socket into blocking calls.
 * start() has to succeed first: it reads the debugging port from the browser's stderr, asks that
 * port over HTTP for the page's socket address and connects. From then on commands go through
 * call(), which numbers a message and waits until the socket's handler has filed the reply under
 * that number in m_replies. The waits serve the event loop, so timers and servers living in the
 * calling thread go on working meanwhile.
 */
#include "chromium.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace {

// Waits for `done`, serving the event loop meanwhile, at most timeoutMs.
template<typename F>
bool waitUntil(F done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tried before the deadline, so one that already holds succeeds even with no
    // time left. It runs once a round and may have side effects, as the stderr reader in start()
    // does.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() returns at once when nothing is pending; this pause keeps the loop from
        // spinning.
        QTest::qWait(2);
    }
    return true;
}

QString chromiumPath()
{
    const QString set = qEnvironmentVariable("TAVRIN_CHROMIUM");
    if (!set.isEmpty())
        return set;
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace

Chromium::~Chromium()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        call(QStringLiteral("Browser.close"), {}, 2000);
    m_socket.abort();
    // Ending goes by steps: the close command, 5 s to leave, terminate, 5 s more, then kill. The
    // state is asked first because waitForFinished() also returns false for a process that is not
    // running.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Its helper processes may still write into the profile for a moment.
    for (int attempt = 0; attempt < 20 && !m_profile.remove(); ++attempt)
        QThread::msleep(50);
}

QString Chromium::start(QSize viewport)
{
    const QString exe = chromiumPath();
    if (exe.isEmpty())
        return QStringLiteral("no chromium on PATH: scripts/deps.sh --test installs it");
    // Port 0 lets Chromium choose a free port, which is read back from its stderr below. The
    // temporary profile keeps a run apart from any other browser of the user.
    QStringList args{QStringLiteral("--headless=new"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--disable-quic"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--disable-extensions"),
                     QStringLiteral("--mute-audio"),
                     QStringLiteral("--hide-scrollbars"),
                     QStringLiteral("--remote-debugging-address=127.0.0.1"),
                     QStringLiteral("--remote-debugging-port=0"),
                     QStringLiteral("--user-data-dir=") + m_profile.path(),
                     QStringLiteral("--window-size=%1,%2").arg(viewport.width()).arg(viewport.height()),
                     QStringLiteral("about:blank")};
    // Chromium's sandbox refuses to start as root; a user's run keeps it.
    if (::geteuid() == 0)
        args.prepend(QStringLiteral("--no-sandbox"));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(exe, args);
    if (!m_process.waitForStarted(10000))
        return QStringLiteral("chromium did not start: ") + m_process.errorString();

    QByteArray err;
    QString browserUrl;
    const QRegularExpression listening(QStringLiteral("DevTools listening on (ws://127\\.0\\.0\\.1:(\\d+)/\\S+)"));
    const bool heard = waitUntil([&] {
        // Output is gathered, not matched piece by piece, since the line may arrive split over
        // several reads.
        err += m_process.readAllStandardError();
        const auto m = listening.match(QString::fromUtf8(err));
        if (m.hasMatch())
            browserUrl = m.captured(2);
        return !browserUrl.isEmpty() || m_process.state() == QProcess::NotRunning;
    }, 20000);
    // The wait also ends when the process dies, so the port has to be checked as well.
    if (!heard || browserUrl.isEmpty())
        return QStringLiteral("chromium gave no DevTools address: ") + QString::fromUtf8(err.right(2000));

    QNetworkAccessManager net;
    QString pageUrl;
    // The page may not be listed yet just after the start, so the list is asked for up to 50
    // times, 100 ms apart.
    for (int attempt = 0; attempt < 50 && pageUrl.isEmpty(); ++attempt) {
        std::unique_ptr<QNetworkReply> r(
            net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(browserUrl)))));
        waitUntil([&] { return r->isFinished(); }, 5000);
        for (const QJsonValue &t : QJsonDocument::fromJson(r->readAll()).array()) {
            if (t[QLatin1String("type")].toString() == QLatin1String("page"))
                pageUrl = t[QLatin1String("webSocketDebuggerUrl")].toString();
        }
        if (pageUrl.isEmpty())
            QTest::qWait(100);
    }
    if (pageUrl.isEmpty())
        return QStringLiteral("chromium has no page to drive");

    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &m) {
        const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
        // Only replies carry an id; the events that Page.enable and Runtime.enable switch on have
        // none and are dropped.
        if (o.contains(QLatin1String("id")))
            m_replies[o[QLatin1String("id")].toInt()] = o;
    });
    m_socket.open(QUrl(pageUrl));
    if (!waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10000))
        return QStringLiteral("no DevTools connection: ") + m_socket.errorString();
    call(QStringLiteral("Page.enable"));
    call(QStringLiteral("Runtime.enable"));
    return QString();
}

QJsonObject Chromium::call(const QString &method, const QJsonObject &params, int timeoutMs)
{
    const int id = m_nextId++;
    m_socket.sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                                  {QStringLiteral("params"), params}})
            .toJson(QJsonDocument::Compact)));
    // A reply that comes after the timeout stays in m_replies under its own id. Ids are not used
    // twice, so it cannot be taken for the answer to a later call.
    if (!waitUntil([&] { return m_replies.count(id) > 0; }, timeoutMs))
        return QJsonObject();
    const QJsonObject reply = m_replies[id];
    m_replies.erase(id);
    // An error reply has no "result" and so gives an empty object, just as a timeout does.
    return reply[QLatin1String("result")].toObject();
}

bool Chromium::navigate(const QString &url)
{
    call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
    return waitFor(QStringLiteral("document.readyState === 'complete' && location.href"), url, 10000);
}

QJsonValue Chromium::evaluate(const QString &script)
{
    const QJsonObject r = call(QStringLiteral("Runtime.evaluate"),
                               {{QStringLiteral("expression"), script},
                                {QStringLiteral("returnByValue"), true},
                                {QStringLiteral("awaitPromise"), true}});
    // A script that throws and a promise that is rejected both end here.
    if (r.contains(QLatin1String("exceptionDetails")))
        return QJsonValue(QJsonValue::Undefined);
    return r[QLatin1String("result")][QLatin1String("value")];
}

bool Chromium::waitFor(const QString &script, const QJsonValue &expected, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // The comparison is strict about types: the number 4 does not match "4", nor does
        // undefined match null.
        if (evaluate(script) == expected)
            return true;
        QTest::qWait(10);
    }
    return false;
}

bool Chromium::click(const QString &selector)
{
    // The selector becomes a JavaScript string literal by way of JSON: #a is wrapped as ["#a"],
    // and cutting the first and last character leaves "#a" with its quotes and any escapes.
    const QJsonValue box = evaluate(
        QStringLiteral("(() => { const e = document.querySelector(%1); if (!e) return null;"
                       " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    if (!box.isArray())
        return false;
    const double x = box[0].toDouble();
    const double y = box[1].toDouble();
    // The page makes a click of a press and a release at the same point, given in viewport pixels
    // like the box above.
    for (const char *type : {"mousePressed", "mouseReleased"}) {
        call(QStringLiteral("Input.dispatchMouseEvent"),
             {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y},
              {QStringLiteral("button"), QStringLiteral("left")}, {QStringLiteral("clickCount"), 1}});
    }
    return true;
}

bool Chromium::setViewport(QSize viewport, double deviceScale)
{
    call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), viewport.width()}, {QStringLiteral("height"), viewport.height()},
          {QStringLiteral("deviceScaleFactor"), deviceScale}, {QStringLiteral("mobile"), viewport.width() < 600}});
    return true;
}

bool Chromium::screenshot(const QString &pngPath)
{
    const QJsonObject r = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}});
    const QByteArray png = QByteArray::fromBase64(r[QLatin1String("data")].toString().toLatin1());
    QFile f(pngPath);
    // Without image data the chain stops before open(), so no empty file is left behind.
    return !png.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(png) == png.size();
}
