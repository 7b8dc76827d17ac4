#include "addresswindow.h"
#include "application.h"
#include "chromium.h"
#include "formfixture.h"
#include "linkedview.h"
#include "pageface.h"
#include "runcontrol.h"
#include "webservice.h"
#include "websharing.h"
#include "webtestutil.h"

#include <QHttpServer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// The page in a real browser beside the real window.
class TestBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageFollowsTheWindowThroughAllPhases();
    void tickToPageLatency();
    void pageFillsTheViewport_data();
    void pageFillsTheViewport();
    void remoteStartsAndStops();
    void wrongSecretAndOtherPagesActOnNothing();
    void remoteOfAnEarlierStartGoesOnAsAView();
    void frozenProgramIsNotShownAsLive();
    void stoppedProgramIsReportedAndComesBack();

private:
    QString windowFace() { return ::windowFace(*m_fixture); }
    QString windowButtons() { return ::windowButtons(*m_fixture); }
    bool pageShowsWindow(int timeoutMs = 5000) { return ::pageShowsWindow(m_browser, *m_fixture, timeoutMs); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void startWindow();

    Chromium m_browser;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<WebSwitch> m_web;
    quint16 m_port = 0;
};

void TestBrowser::initTestCase()
{
    prepareApplication(); // the program's style and font stand-ins
    provideWebSharing();
    const QString error = m_browser.start(QSize(1024, 640));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestBrowser::init()
{
    m_fixture = std::make_unique<FormFixture>();
    m_port = freeLoopbackPort();
    writeWebOptions(QDir(m_fixture->dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, m_port);
}

void TestBrowser::startWindow()
{
    Form1 &form = m_fixture->start(1024, 640);
    m_web = std::make_unique<WebSwitch>(&form, m_fixture->dir());
    m_web->startAtLaunch(std::nullopt);
    QVERIFY(m_web->isOn());
}

void TestBrowser::cleanup()
{
    m_browser.navigate(QStringLiteral("about:blank"));
    m_web.reset();
    m_fixture.reset();
}

void TestBrowser::pageFollowsTheWindowThroughAllPhases()
{
    startWindow();
    FormFixture &f = *m_fixture;
    f.typeInto("Text1", QStringLiteral("1"), true);
    f.typeInto("Text2", QStringLiteral("1"), true);
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    f.click("Command1");
    QSet<QString> phases;
    for (int tick = 0; tick < 125; ++tick) {
        f.ticks(1);
        phases.insert(windowFace().section(QLatin1Char('|'), -1));
        QVERIFY2(pageShowsWindow(2000),
                 qPrintable(QStringLiteral("tick %1: window %2, page %3")
                                .arg(tick).arg(windowFace(), m_browser.evaluate(PageFace).toString())));
    }
    // The run went through the talk, the discussion and the time over.
    QVERIFY2(phases.size() >= 3, qPrintable(QStringList(phases.begin(), phases.end()).join(QLatin1Char(' '))));
}

// From the window's tick to the page's new text, on the same machine's
// clock: the page notes when its clock text changes.
void TestBrowser::tickToPageLatency()
{
    startWindow();
    FormFixture &f = *m_fixture;
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    m_browser.evaluate(QStringLiteral(
        "window.seen = {}; new MutationObserver(() => {"
        " window.seen[document.getElementById('clock').textContent] = performance.timeOrigin + performance.now();"
        "}).observe(document.getElementById('clock'), {childList: true, characterData: true, subtree: true}); true"));
    f.click("Command1");
    QMap<QString, double> ticked;
    for (int i = 0; i < 60; ++i) {
        const double at = epochMs();
        f.ticks(1);
        ticked.insert(f.text("Label3"), at);
        QTest::qWait(30);
    }
    QTest::qWait(200);
    const QJsonObject seen = m_browser.evaluate(QStringLiteral("window.seen")).toObject();
    QList<double> latencies;
    for (auto it = ticked.cbegin(); it != ticked.cend(); ++it) {
        if (seen.contains(it.key()))
            latencies << seen[it.key()].toDouble() - it.value();
    }
    QVERIFY2(latencies.size() >= 50, qPrintable(QString::number(latencies.size())));
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    qInfo("tick to page update over %d ticks: median %.2f ms, 90th percentile %.2f ms, max %.2f ms",
          int(latencies.size()), median, latencies[latencies.size() * 9 / 10], latencies.last());
    QVERIFY2(median < 100.0, qPrintable(QString::number(median)));
}

void TestBrowser::pageFillsTheViewport_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("remote");
    QTest::newRow("phone upright") << QSize(390, 844) << false;
    QTest::newRow("phone on its side") << QSize(844, 390) << false;
    QTest::newRow("remote on a phone upright") << QSize(390, 844) << true;
    QTest::newRow("remote on a phone on its side") << QSize(844, 390) << true;
    QTest::newRow("tablet") << QSize(1024, 768) << false;
    QTest::newRow("4K monitor") << QSize(3840, 2160) << false;
    QTest::newRow("a thin strip") << QSize(1600, 200) << false;
}

// Clock, banner and buttons inside the viewport and clear of each other,
// the clock across most of its width or height.
void TestBrowser::pageFillsTheViewport()
{
    QFETCH(QSize, viewport);
    QFETCH(bool, remote);
    startWindow();
    m_fixture->click("Command1"); // a banner is shown once the clock runs
    m_browser.setViewport(viewport);
    QVERIFY(m_browser.navigate(base() + (remote ? sharingOf(*m_web)->service()->remotePath() : QStringLiteral("/"))));
    QVERIFY(pageShowsWindow());
    const QJsonValue boxes = m_browser.evaluate(QStringLiteral(R"JS((() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const banner = document.querySelector('#banners .banner');
  const buttons = document.getElementById('buttons');
  return [box(document.getElementById('clock')), banner ? box(banner) : null,
          buttons.hidden ? null : box(buttons), innerWidth, innerHeight];
})())JS"));
    m_browser.setViewport(QSize(1024, 640));
    const auto rect = [](const QJsonValue &v) {
        return QRectF(QPointF(v[0].toDouble(), v[1].toDouble()), QPointF(v[2].toDouble(), v[3].toDouble()));
    };
    const QRectF page(0, 0, boxes[3].toDouble(), boxes[4].toDouble());
    QCOMPARE(page.size(), QSizeF(viewport));
    const QRectF clock = rect(boxes[0]);
    QVERIFY(boxes[1].isArray());
    const QRectF banner = rect(boxes[1]);
    const QString where = QStringLiteral("clock %1,%2 %3x%4, banner %5,%6 %7x%8")
                              .arg(clock.x()).arg(clock.y()).arg(clock.width()).arg(clock.height())
                              .arg(banner.x()).arg(banner.y()).arg(banner.width()).arg(banner.height());
    QVERIFY2(page.contains(clock) && page.contains(banner), qPrintable(where));
    QVERIFY2(!clock.intersects(banner.adjusted(0, 1, 0, 0)), qPrintable(where));
    QVERIFY2(clock.width() >= 0.6 * page.width() || clock.height() >= 0.4 * page.height(), qPrintable(where));
    if (remote) {
        QVERIFY(boxes[2].isArray());
        const QRectF buttons = rect(boxes[2]);
        QVERIFY2(page.contains(buttons) && !buttons.intersects(banner) && !buttons.intersects(clock), qPrintable(where));
    }
}

void TestBrowser::remoteStartsAndStops()
{
    startWindow();
    FormFixture &f = *m_fixture;
    QVERIFY(m_browser.navigate(base() + sharingOf(*m_web)->service()->remotePath()));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    QVERIFY(m_browser.waitFor(PageButtons, windowButtons()));

    QVERIFY(m_browser.click(QStringLiteral("#StartReset")));
    QTRY_COMPARE(f.text("Command1"), Caption::Reset);
    QCOMPARE(f.state().sw, Int16(1));
    QVERIFY(m_browser.waitFor(PageButtons, windowButtons()));

    QVERIFY(m_browser.click(QStringLiteral("#StopContinue")));
    QTRY_COMPARE(f.text("Command3"), Caption::Continue);
    QCOMPARE(f.state().sw, Int16(0));
    QVERIFY(m_browser.waitFor(PageButtons, windowButtons()));
    QVERIFY(pageShowsWindow());

    // The view page has no buttons to press.
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('buttons').hidden")), QJsonValue(true));
}

void TestBrowser::wrongSecretAndOtherPagesActOnNothing()
{
    startWindow();
    FormFixture &f = *m_fixture;
    const QString before = windowButtons();

    QVERIFY(m_browser.navigate(base() + QStringLiteral("/remote/AAAAAAAAAAAAAAAAAAAAAA")));
    QVERIFY(m_browser.evaluate(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("無効")));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('StartReset') === null")), QJsonValue(true));

    // A page of another site in the same browser, even one that knows the
    // secret, cannot open the remote's socket.
    QHttpServer elsewhere;
    elsewhere.route(QStringLiteral("/"), [] { return QStringLiteral("<!DOCTYPE html><title>elsewhere</title>"); });
    const quint16 otherPort = elsewhere.listen(QHostAddress::LocalHost, 0);
    QVERIFY(otherPort != 0);
    const QString attack = QStringLiteral(R"JS(new Promise((done) => {
  const w = new WebSocket('ws://127.0.0.1:%1%2/live');
  let heard = 0;
  const press = () => { try { w.send(JSON.stringify({press: 'StartReset', seq: 1})); } catch (e) {} };
  w.onopen = press;
  w.onmessage = () => { heard++; press(); };
  w.onclose = (e) => done(heard + ':' + e.code);
  setTimeout(() => done('still open'), 4000);
}))JS").arg(m_port).arg(sharingOf(*m_web)->service()->remotePath());
    QVERIFY(m_browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(otherPort)));
    QCOMPARE(m_browser.evaluate(attack).toString(), QStringLiteral("0:1008"));
    QTest::qWait(100);
    QCOMPARE(windowButtons(), before);
    QCOMPARE(f.state().sw, Int16(0));
}

// The service started again has a new secret: an open remote page loses
// its buttons, says why, and goes on showing the clock.
void TestBrowser::remoteOfAnEarlierStartGoesOnAsAView()
{
    startWindow();
    QVERIFY(m_browser.navigate(base() + sharingOf(*m_web)->service()->remotePath()));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    WebService *service = sharingOf(*m_web)->service();
    service->stop();
    QVERIFY(service->start(QHostAddress::LocalHost, m_port).ok);
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('buttons').hidden"), true, 10000));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    QVERIFY(pageShowsWindow());
    QVERIFY(m_browser.evaluate(QStringLiteral("getComputedStyle(document.getElementById('status')).display !== 'none'"
                                              " && document.getElementById('status').textContent"))
                .toString().contains(QStringLiteral("使えなくなりました")));
    m_fixture->click("Command1");
    QVERIFY(pageShowsWindow());
}

void TestBrowser::frozenProgramIsNotShownAsLive()
{
    startWindow();
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    // The program stops answering for longer than the page waits for it.
    QThread::msleep(4500);
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.drops"), QStringLiteral("1"), 3000));
    QVERIFY(pageShowsWindow());
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.body.dataset.live")), QJsonValue(QStringLiteral("1")));
}

// The real program, ended and started again on the same port.
void TestBrowser::stoppedProgramIsReportedAndComesBack()
{
    const QString dir = m_fixture->dir();
    const auto startProgram = [&](QProcess &p) {
        p.setWorkingDirectory(dir);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(TAVRIN_EXE), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(p.waitForStarted(10000));
    };
    QProcess first;
    startProgram(first);
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')) || m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('clock').textContent"), QStringLiteral("--:--"), 3000));
    QVERIFY(m_browser.evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .toString().contains(QStringLiteral("接続が切れました")));

    QProcess second;
    startProgram(second);
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    QVERIFY(m_browser.evaluate(QStringLiteral("/^\\d\\d:\\d\\d$/.test(document.getElementById('clock').textContent)")).toBool());
    second.kill();
    second.waitForFinished(5000);
}

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
