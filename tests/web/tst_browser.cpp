/*
 * Runs the timer's window and its web service inside the test process, opens the served pages in
 * one real Chromium and compares what the page shows with the window, the session and the message.
 * The browser is started once; init() gives each test a new fixture, a free port and an options
 * file, and most tests then call startWindow(), while two run the real program in the fixture's
 * folder instead. Page state is read by scripts that return JSON. The service answers only while
 * this thread serves events, which the browser's waits and the QTRY macros do.
 */
#include "addresswindow.h"
#include "application.h"
#include "chromium.h"
#include "formfixture.h"
#include "language.h"
#include "linkedview.h"
#include "pageface.h"
#include "runcontrol.h"
#include "session.h"
#include "speakermessage.h"
#include "webservice.h"
#include "websharing.h"
#include "webtestutil.h"

#include <QHttpServer>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

// Wall-clock milliseconds with their fraction, on the same scale as performance.timeOrigin +
// performance.now() in the page, so that the two can be subtracted.
double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Three talks: a title that is markup and quotes, and a no-show.
Programme threeTalks()
{
    Programme p;
    p.session = QStringLiteral("一般講演 B-2");
    p.room = QStringLiteral("第 2 会場");
    // The planned times the tests expect come from here: the first talk at 13:00 takes 12 + 3
    // minutes, so the next slot begins at 13:15.
    p.plannedStart = QTime(13, 0);
    for (const auto &[code, title, speaker] :
         {std::tuple{"B-2-01", R"(<img src=x onerror="document.title='owned'"> & 'q' <script>x()</script>)", "山田 太郎"},
          std::tuple{"B-2-02", "来なかった講演", "田中 次郎"},
          std::tuple{"B-2-03", "液体の中の泡", "鈴木 一郎"}}) {
        Talk t;
        t.code = QString::fromUtf8(code);
        t.title = QString::fromUtf8(title);
        t.speakers = {QString::fromUtf8(speaker)};
        t.talkMinutes = 12;
        t.discussionMinutes = 3;
        p.talks.append(t);
    }
    // A cancelled talk takes no time, so B-2-02 and B-2-03 are both planned for 13:15, and
    // stepping on from the first talk leads to index 2.
    p.talks[1].cancelled = true;
    return p;
}

// Has to stay the same, character for character, as the first title in threeTalks(): the tests
// look for it as plain text in the page.
const QString MarkupTitle = QStringLiteral(R"(<img src=x onerror="document.title='owned'"> & 'q' <script>x()</script>)");

// The boxes of the page's parts, [left, top, right, bottom] each, null when
// not shown.
const QString PageBoxes = QStringLiteral(R"JS((() => {
  const box = (e) => { if (!e || e.hidden || e.offsetParent === null) return null;
    const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const $ = (id) => document.getElementById(id);
  return {clock: box($('clock')), banner: box(document.querySelector('#banners .banner')), buttons: box($('buttons')),
          talks: box($('talks')), message: box($('message')), chair: box($('chair')), width: innerWidth, height: innerHeight};
})())JS");

// Japanese again when the test ends, whatever it checked.
[[nodiscard]] auto inEnglish()
{
    // The guard must be kept in a named variable. Dropped at once, it would switch back to
    // Japanese before the test had looked at anything.
    setInterfaceLanguage(Language::English);
    return qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
}

// The page's own texts a person reads: its title, every shown text and
// placeholder and what the style sheet writes before and after an element,
// leaving out what the program sends as it is (the clock, the
// banners and the run buttons of the window, the talks, the message and
// the session's names).
const QString PageOwnTexts = QStringLiteral(R"JS((() => {
  const data = ['#clock', '#banners', '#buttons', '#talks .start', '#talks .code', '#talks .presenter',
    '#talks .title', '#message', '#SessionName', '#SessionRoom', 'tbody td.code', 'tbody td.presenter',
    'tbody td.title'];
  const isData = (e) => data.some((s) => e.closest(s));
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const texts = [document.title];
  const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n; (n = walk.nextNode());) {
    if (n.textContent.trim() && shown(n.parentElement) && !isData(n.parentElement))
      texts.push(n.textContent.trim());
  }
  for (const e of document.querySelectorAll('[placeholder]'))
    if (shown(e)) texts.push(e.placeholder);
  for (const e of document.querySelectorAll('body *')) {
    for (const pseudo of ['::before', '::after']) {
      const c = getComputedStyle(e, pseudo).content;
      if (shown(e) && !isData(e) && c && c !== 'none' && c !== 'normal')
        texts.push(pseudo + ' ' + c);
    }
  }
  return texts;
})())JS");

// The page's fixed texts that are cut short or stand out of the page.
const QString PageTextsCut = QStringLiteral(R"JS((() =>
  [...document.querySelectorAll('button, a, th, h1, p, input')]
    .filter((e) => e.getClientRects().length > 0 && !e.closest('#talks p, #message'))
    .filter((e) => { const r = e.getBoundingClientRect();
      return (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1) || r.left < 0 || r.right > innerWidth + 0.5; })
    .map((e) => e.id || e.textContent))())JS");

// Turns [left, top, right, bottom] into a rectangle: [10, 20, 110, 70] becomes 100 x 50 at 10,20.
// A part that is not shown comes as null and gives an empty rectangle, which a caller can tell by
// isEmpty().
QRectF boxOf(const QJsonValue &v)
{
    return v.isArray() ? QRectF(QPointF(v[0].toDouble(), v[1].toDouble()), QPointF(v[2].toDouble(), v[3].toDouble()))
                       : QRectF();
}

} // namespace

// The page in a real browser beside the real window.
class TestBrowser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around every test and every data
    // row. A slot ending in _data supplies the rows of the test it is named after.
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

    void pageWithoutAProgrammeIsAsBefore();
    void pageNamesTheTalks();
    void messageFlashesThenStays();
    void remoteStepsAndSpeaks();
    void programmePageListsTheSession_data();
    void programmePageListsTheSession();
    void programShowsItsProgrammeInTheBrowser();

    void pagesInEnglish_data();
    void pagesInEnglish();
    void pageFollowsTheInterfaceLanguage();

private:
    // The leading :: reaches the free functions of pageface.h, which the members of the same name
    // would otherwise hide. All three need the fixture that init() makes.
    QString windowFace() { return ::windowFace(*m_fixture); }
    QString windowButtons() { return ::windowButtons(*m_fixture); }
    bool pageShowsWindow(int timeoutMs = 5000) { return ::pageShowsWindow(m_browser, *m_fixture, timeoutMs); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void startWindow(bool withSession = false);
    void attachSession();

    // Shared by all tests, so whatever a test changes in it, the address or the viewport, lasts
    // until cleanup() puts it back.
    Chromium m_browser;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<WebSwitch> m_web;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<SpeakerMessage> m_message;
    // Counts how often the service ran the callback for the next talk, which shows whether a press
    // was passed on or refused before it got there.
    int m_steps = 0;
    quint16 m_port = 0;
};

void TestBrowser::initTestCase()
{
    prepareApplication(); // the program's style and font stand-ins
    // Has to come before the first WebSwitch is started, so that the switch finds the linked-in
    // view and does not look for its plug-in.
    provideWebSharing();
    const QString error = m_browser.start(QSize(1024, 640));
    // When this fails, Qt Test runs none of the tests, as none could do without the browser.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestBrowser::init()
{
    m_fixture = std::make_unique<FormFixture>();
    m_port = freeLoopbackPort();
    // The file has to be in the folder before the window or the real program starts there, because
    // it carries the port that base() puts into the addresses.
    writeWebOptions(QDir(m_fixture->dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, m_port);
}

void TestBrowser::startWindow(bool withSession)
{
    Form1 &form = m_fixture->start(1024, 640);
    m_web = std::make_unique<WebSwitch>(&form, m_fixture->dir());
    // The session is attached before the service starts, so the page finds it from its first
    // connection on.
    if (withSession)
        attachSession();
    m_web->startAtLaunch(std::nullopt);
    QVERIFY(m_web->isOn());
}

// A session attached as the program attaches it, with no programme loaded
// yet; the next talk steps the session (the window's own rule, Ready only,
// is the service's to keep here).
void TestBrowser::attachSession()
{
    m_session = std::make_unique<Session>();
    m_message = std::make_unique<SpeakerMessage>();
    // Called by the service for a press on the remote's next-talk button. With threeTalks() loaded
    // and the first talk current, nextIndex() passes over the cancelled one and gives 2.
    m_web->attachProgramme(m_session.get(), m_message.get(), [this] {
        ++m_steps;
        return m_session->setCurrent(m_session->nextIndex());
    });
}

void TestBrowser::cleanup()
{
    // The page is left first, so that it does not try to reach a service that is being taken down,
    // or meet the next test's.
    m_browser.navigate(QStringLiteral("about:blank"));
    // The emulated size stays in force across navigation, so the next test would start with a
    // phone's page without this.
    m_browser.setViewport(QSize(1024, 640));
    // The switch holds plain pointers to the session, the message and the fixture's form, so it
    // has to go before them.
    m_web.reset();
    m_session.reset();
    m_message.reset();
    m_steps = 0;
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
    // With 1 in both fields, 125 ticks are enough to bring up the three different banners that the
    // check after the loop asks for.
    for (int tick = 0; tick < 125; ++tick) {
        f.ticks(1);
        // The window's line lists its banners bottom up, so the last section is the topmost one
        // with its colour: of "a|b|c" it takes "c".
        phases.insert(windowFace().section(QLatin1Char('|'), -1));
        // Checked after every single tick, so a state that the page skipped or got late shows up
        // with the number of its tick.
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
    // The page files the time of each change under the clock text it changed to. Ticks and changes
    // are thus matched by text and not by order, so a change that was missed does not shift the
    // others. The closing true only gives the evaluation a plain value to return.
    m_browser.evaluate(QStringLiteral(
        "window.seen = {}; new MutationObserver(() => {"
        " window.seen[document.getElementById('clock').textContent] = performance.timeOrigin + performance.now();"
        "}).observe(document.getElementById('clock'), {childList: true, characterData: true, subtree: true}); true"));
    f.click("Command1");
    QMap<QString, double> ticked;
    for (int i = 0; i < 60; ++i) {
        // Taken before the tick, so the window's own work on it counts towards the latency.
        const double at = epochMs();
        f.ticks(1);
        ticked.insert(f.text("Label3"), at);
        // Serves the event loop, without which the service could not send this tick before the
        // next one.
        QTest::qWait(30);
    }
    // Time for the last changes to reach the page before its notes are read.
    QTest::qWait(200);
    const QJsonObject seen = m_browser.evaluate(QStringLiteral("window.seen")).toObject();
    QList<double> latencies;
    for (auto it = ticked.cbegin(); it != ticked.cend(); ++it) {
        // A text the page has no note of is left out here; the check below allows for 10 such
        // ticks of the 60.
        if (seen.contains(it.key()))
            latencies << seen[it.key()].toDouble() - it.value();
    }
    QVERIFY2(latencies.size() >= 50, qPrintable(QString::number(latencies.size())));
    std::sort(latencies.begin(), latencies.end());
    // With all 60 ticks seen, the median is entry 30 of the sorted list and the 90th percentile
    // entry 54.
    const double median = latencies[latencies.size() / 2];
    qInfo("tick to page update over %d ticks: median %.2f ms, 90th percentile %.2f ms, max %.2f ms",
          int(latencies.size()), median, latencies[latencies.size() * 9 / 10], latencies.last());
    QVERIFY2(median < 100.0, qPrintable(QString::number(median)));
}

void TestBrowser::pageFillsTheViewport_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("session"); // a programme loaded and a message up
    // The rows 390 wide are emulated as a mobile device, since setViewport() draws that line at
    // 600; a phone on its side, 844 wide, is not.
    QTest::newRow("phone upright") << QSize(390, 844) << false << false;
    QTest::newRow("phone on its side") << QSize(844, 390) << false << false;
    QTest::newRow("remote on a phone upright") << QSize(390, 844) << true << false;
    QTest::newRow("remote on a phone on its side") << QSize(844, 390) << true << false;
    QTest::newRow("tablet") << QSize(1024, 768) << false << false;
    QTest::newRow("4K monitor") << QSize(3840, 2160) << false << false;
    QTest::newRow("a thin strip") << QSize(1600, 200) << false << false;
    QTest::newRow("session: phone upright") << QSize(390, 844) << false << true;
    QTest::newRow("session: remote on a phone upright") << QSize(390, 844) << true << true;
    QTest::newRow("session: remote on a phone on its side") << QSize(844, 390) << true << true;
    QTest::newRow("session: 4K monitor") << QSize(3840, 2160) << false << true;
    QTest::newRow("session: a thin strip") << QSize(1600, 200) << false << true;
}

// Clock, banner and buttons inside the viewport and clear of each other,
// the clock across most of its width or height.
void TestBrowser::pageFillsTheViewport()
{
    QFETCH(QSize, viewport);
    QFETCH(bool, remote);
    QFETCH(bool, session);
    startWindow(session);
    if (session) {
        m_session->load(threeTalks(), QString());
        // A message of the full permitted length in a wide character, so the band is measured when
        // it needs much room.
        m_message->show(QString(SpeakerMessage::MaxLength, QChar(0x3042)));
    }
    m_fixture->click("Command1"); // a banner is shown once the clock runs
    // Set before the page is loaded, so that the page is laid out for this size from the start.
    m_browser.setViewport(viewport);
    QVERIFY(m_browser.navigate(base() + (remote ? sharingOf(*m_web)->service()->remotePath() : QStringLiteral("/"))));
    QVERIFY(pageShowsWindow());
    // The window's line says nothing about the session, so the talk is waited for separately
    // before anything is measured.
    if (session)
        QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talk !== ''"), true));
    // Both measurements have to be taken before the viewport is put back below, as they change
    // with it.
    const QJsonObject parts = m_browser.evaluate(PageBoxes).toObject();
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
    // Makes sure the emulated size was really in force; the shares worked out below would
    // otherwise be those of another page.
    QCOMPARE(page.size(), QSizeF(viewport));
    const QRectF clock = rect(boxes[0]);
    QVERIFY(boxes[1].isArray());
    const QRectF banner = rect(boxes[1]);
    const QString where = QStringLiteral("clock %1,%2 %3x%4, banner %5,%6 %7x%8")
                              .arg(clock.x()).arg(clock.y()).arg(clock.width()).arg(clock.height())
                              .arg(banner.x()).arg(banner.y()).arg(banner.width()).arg(banner.height());
    QVERIFY2(page.contains(clock) && page.contains(banner), qPrintable(where));
    // The banner's top edge is moved down by one pixel, so boxes that touch or overlap by a
    // rounding error still pass: a clock ending at 500.4 is clear of a banner beginning at 500.
    QVERIFY2(!clock.intersects(banner.adjusted(0, 1, 0, 0)), qPrintable(where));
    // The session's lines and the remote's chair buttons take some of the
    // page; the clock stays the largest thing on it.
    const double share = session ? 0.5 : 1.0;
    // Either direction is enough, as the page's shape decides which one limits the clock. On 390 x
    // 844 it has to be 234 wide or 337.6 high, with a session 117 or 168.8; on the strip of 1600 x
    // 200 a height of 80 will do.
    QVERIFY2(clock.width() >= 0.6 * share * page.width() || clock.height() >= 0.4 * share * page.height(), qPrintable(where));
    if (remote) {
        QVERIFY(boxes[2].isArray());
        const QRectF buttons = rect(boxes[2]);
        QVERIFY2(page.contains(buttons) && !buttons.intersects(banner) && !buttons.intersects(clock), qPrintable(where));
    }
    if (!session)
        return;
    // The talks, the message band and the remote's chair buttons: each on
    // the page and clear of the clock, the banner and one another.
    QList<std::pair<QString, QRectF>> shown;
    // The names are the keys of PageBoxes; a part that is hidden is null there and is not added.
    for (const QString &name : {"clock", "banner", "buttons", "talks", "message", "chair"}) {
        if (parts[name].isArray())
            shown.append({name, boxOf(parts[name])});
    }
    // The remote shows all six parts. The view page has neither the run buttons nor the chair's,
    // which leaves four. Without this count a missing part would pass unnoticed.
    QCOMPARE(shown.size(), remote ? 6 : 4);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto &[name, box] = shown[i];
        QVERIFY2(page.contains(box), qPrintable(name));
        // Starting behind i looks at each pair once: 15 pairs for six parts, 6 for four.
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!box.intersects(shown[j].second.adjusted(0, 1, 0, 0)), qPrintable(name + QLatin1Char(' ') + shown[j].first));
    }
}

void TestBrowser::remoteStartsAndStops()
{
    startWindow();
    FormFixture &f = *m_fixture;
    QVERIFY(m_browser.navigate(base() + sharingOf(*m_web)->service()->remotePath()));
    // The page has to report itself live before anything is pressed, as a press travels over its
    // connection to the service.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    QVERIFY(m_browser.waitFor(PageButtons, windowButtons()));

    QVERIFY(m_browser.click(QStringLiteral("#StartReset")));
    // The press comes back to this process through the service, so the window changes only while
    // events are served; QTRY_COMPARE does that while it waits.
    QTRY_COMPARE(f.text("Command1"), Caption::Reset);
    // sw is 1 while the clock runs and 0 again once it has been stopped. Checking it shows that
    // the run itself changed and not just the captions.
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
    // The element is in the view page too, only hidden, which is why the property is asked and not
    // whether it exists.
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('buttons').hidden")), QJsonValue(true));
}

void TestBrowser::wrongSecretAndOtherPagesActOnNothing()
{
    startWindow();
    FormFixture &f = *m_fixture;
    const QString before = windowButtons();

    // A remote address with a made-up secret brings up a page that says 無効, "not valid", and has
    // no run button at all.
    QVERIFY(m_browser.navigate(base() + QStringLiteral("/remote/AAAAAAAAAAAAAAAAAAAAAA")));
    QVERIFY(m_browser.evaluate(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("無効")));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('StartReset') === null")), QJsonValue(true));

    // A page of another site in the same browser, even one that knows the
    // secret, cannot open the remote's socket.
    QHttpServer elsewhere;
    elsewhere.route(QStringLiteral("/"), [] { return QStringLiteral("<!DOCTYPE html><title>elsewhere</title>"); });
    // Port 0 lets the system choose. Another port makes another origin, even on the same host,
    // which is what this part of the test depends on.
    const quint16 otherPort = elsewhere.listen(QHostAddress::LocalHost, 0);
    QVERIFY(otherPort != 0);
    // evaluate() waits for this promise. It tries to press as soon as the socket opens and after
    // every message, counts the messages, and gives the count and the close code once the socket
    // is closed. The timer ends it after 4 s, well within the 10 s that call() allows.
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
    // No message was heard, and the socket was closed with 1008, the WebSocket code for a policy
    // violation. One message before the close would give "1:1008".
    QCOMPARE(m_browser.evaluate(attack).toString(), QStringLiteral("0:1008"));
    // A press that had got through would be handled during this pause and show in the two checks
    // after it.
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
    // The same port as before, so the open page reaches the new service at the address it already
    // has, but with the old secret.
    QVERIFY(service->start(QHostAddress::LocalHost, m_port).ok);
    // The buttons are waited for first: live may still read "1" from the old connection just after
    // the restart.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('buttons').hidden"), true, 10000));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    QVERIFY(pageShowsWindow());
    QVERIFY(m_browser.evaluate(QStringLiteral("getComputedStyle(document.getElementById('status')).display !== 'none'"
                                              " && document.getElementById('status').textContent"))
                .toString().contains(QStringLiteral("使えなくなりました")));
    // A change made after the reconnection, so the match below cannot come from what the page
    // showed earlier.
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
    // The page counts the connections it gave up; one is expected, and after it the page finds its
    // way back by itself.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.drops"), QStringLiteral("1"), 3000));
    QVERIFY(pageShowsWindow());
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.body.dataset.live")), QJsonValue(QStringLiteral("1")));
}

// The real program, ended and started again on the same port.
void TestBrowser::stoppedProgramIsReportedAndComesBack()
{
    // startWindow() is not called here: the program itself is to listen on the port that init()
    // wrote into this folder's options.
    const QString dir = m_fixture->dir();
    const auto startProgram = [&](QProcess &p) {
        p.setWorkingDirectory(dir);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(TAVRIN_EXE), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(p.waitForStarted(10000));
    };
    QProcess first;
    startProgram(first);
    // The first try may come before the program listens, and a page that failed to load does not
    // load itself again, so a second try is made.
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')) || m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    // Killed, not asked to quit, so the program has no chance to tell the page that it is leaving.
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    // The last time must not stay on the page as if the clock were still running; it gives way to
    // dashes within 3 s.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('clock').textContent"), QStringLiteral("--:--"), 3000));
    QVERIFY(m_browser.evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .toString().contains(QStringLiteral("接続が切れました")));

    QProcess second;
    startProgram(second);
    // There is no navigation in between: the open page has to connect again on its own.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1"), 10000));
    QVERIFY(m_browser.evaluate(QStringLiteral("/^\\d\\d:\\d\\d$/.test(document.getElementById('clock').textContent)")).toBool());
    second.kill();
    second.waitForFinished(5000);
}

// With a session attached and no programme loaded or message shown, the
// page and the remote are, to the pixel, what they are without one.
void TestBrowser::pageWithoutAProgrammeIsAsBefore()
{
    const auto shoot = [this](bool withSession, const QString &path, const QString &file) {
        // shoot runs twice for each path within one test, while cleanup() comes only after the
        // test. The guard takes the page and the service down between the two, also when a check
        // in here fails and returns early.
        const auto closeAll = qScopeGuard([this] {
            m_browser.navigate(QStringLiteral("about:blank"));
            m_web.reset();
            m_session.reset();
            m_message.reset();
        });
        startWindow(withSession);
        // "remote" stands for the remote's path, which is known only once the service runs, as it
        // carries a new secret each time.
        const QString url = path == QLatin1String("remote") ? sharingOf(*m_web)->service()->remotePath() : path;
        QVERIFY(m_browser.navigate(base() + url));
        QVERIFY(pageShowsWindow());
        QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
        // Gives the browser time to paint the state that the checks above have already found in
        // the document.
        QTest::qWait(100);
        QVERIFY(m_browser.screenshot(file));
    };
    QTemporaryDir shots;
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("remote")}) {
        const QString before = shots.filePath(QStringLiteral("before.png"));
        const QString after = shots.filePath(QStringLiteral("after.png"));
        shoot(false, path, before);
        shoot(true, path, after);
        // A failed check inside shoot leaves only the lambda, so the failure is asked for here
        // before the pictures are read.
        if (QTest::currentTestFailed())
            return;
        const QImage a(before);
        const QImage b(after);
        QVERIFY(!a.isNull());
        // Sizes are compared first, so that a difference in size is reported as such and not just
        // as unequal pictures.
        QCOMPARE(b.size(), a.size());
        QVERIFY2(a == b, qPrintable(path));
    }
}

void TestBrowser::pageNamesTheTalks()
{
    startWindow(true);
    m_session->load(threeTalks(), QString());
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    const QString talkLine = QStringLiteral(
        "[...document.querySelectorAll('#%1 span')].map((e) => e.textContent).join('|')");
    // The spans of a talk's line are its planned time, code, speaker and title. The line of the
    // next talk below begins with its label as well, and shows 13:15, as the cancelled talk
    // between them takes no time.
    QVERIFY(m_browser.waitFor(talkLine.arg(QLatin1String("TalkCurrent")),
                              QStringLiteral("13:00|B-2-01|山田 太郎|") + MarkupTitle));
    // Passed over the no-show.
    QCOMPARE(m_browser.evaluate(talkLine.arg(QLatin1String("TalkNext"))).toString(),
             QStringLiteral("次|13:15|B-2-03|鈴木 一郎|液体の中の泡"));
    // The title stayed text: no element came of it and nothing of it ran.
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.querySelectorAll('#talks img, script').length")),
             QJsonValue(1));
    // Had the markup in the first title become an element, its error handler would have changed
    // this title.
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("学会タイマー Tavrin"));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('ProgrammeLink').getAttribute('href')")).toString(),
             QStringLiteral("/programme"));

    // Index 2 is the last talk, so there is no next one to name.
    QVERIFY(m_session->setCurrent(2));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('TalkNext').hidden"), true));
    // With the programme gone, the open page hides the whole block without being loaded again.
    m_session->clear();
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('talks').hidden"), true));
}

// The band flashes when a message comes up (also the same one again), then
// stays until cleared, clear of the clock and the banners.
void TestBrowser::messageFlashesThenStays()
{
    startWindow(true);
    m_session->load(threeTalks(), QString());
    m_fixture->click("Command1"); // a banner is shown once the clock runs
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    const QString flashing = QStringLiteral("document.getElementById('message').classList.contains('flash')");
    // A hidden band gives null, so its leftover text, if it has one, is not mistaken for a message
    // on show.
    const QString shown = QStringLiteral("(() => { const m = document.getElementById('message');"
                                         " return m.hidden ? null : m.textContent; })()");
    for (int round = 0; round < 2; ++round) {
        m_message->show(QStringLiteral("まとめてください"));
        QVERIFY(m_browser.waitFor(shown, QStringLiteral("まとめてください")));
        // The flashing has to be seen on before it is waited for to end; otherwise a page that
        // never flashed would pass the next check at once.
        QVERIFY2(m_browser.waitFor(flashing, true, 1000), qPrintable(QString::number(round)));
        QVERIFY(m_browser.waitFor(flashing, false, 4000));
        QCOMPARE(m_browser.evaluate(shown).toString(), QStringLiteral("まとめてください"));
    }
    const QJsonObject boxes = m_browser.evaluate(PageBoxes).toObject();
    const QRectF message = boxOf(boxes[u"message"]);
    const QRectF page(0, 0, boxes[u"width"].toDouble(), boxes[u"height"].toDouble());
    QVERIFY(page.contains(message));
    for (const char16_t *part : {u"clock", u"banner", u"talks"}) {
        const QRectF other = boxOf(boxes[QStringView(part)]);
        // A part that is not shown has an empty box, which intersects nothing. Without the first
        // condition a missing clock or banner would count as clear of the message.
        QVERIFY2(!other.isEmpty() && !other.intersects(message), qPrintable(QString::fromUtf16(part)));
    }
    QVERIFY(pageShowsWindow());
    m_message->clear();
    // QJsonValue() is null and matches the script's null for a hidden band; the undefined of a
    // failed script would not match it.
    QVERIFY(m_browser.waitFor(shown, QJsonValue()));
}

void TestBrowser::remoteStepsAndSpeaks()
{
    startWindow(true);
    m_session->load(threeTalks(), QString());
    FormFixture &f = *m_fixture;
    m_browser.setViewport(QSize(390, 844));
    QVERIFY(m_browser.navigate(base() + sharingOf(*m_web)->service()->remotePath()));
    // The number 4, not the text "4": length comes back as a number and the comparison minds the
    // type.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelectorAll('#presets button').length"), 4));

    // nth-child counts from 1, presets() from 0: preset 2 is the third button.
    const auto presetButton = [](int i) { return QStringLiteral("#presets button:nth-child(%1)").arg(i + 1); };
    const QString folded = QStringLiteral("document.getElementById('say').hidden");
    QCOMPARE(m_browser.evaluate(folded), QJsonValue(true));
    // click() aims at the middle of an element's box, and a button in a folded panel has no box to
    // hit, so the panel is opened before each use.
    QVERIFY(m_browser.click(QStringLiteral("#MessageMenu")));
    QVERIFY(m_browser.waitFor(folded, false));
    QVERIFY(m_browser.click(presetButton(2)));
    QTRY_COMPARE(m_message->text(), SpeakerMessage::presets().value(2));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('message').textContent"),
                              SpeakerMessage::presets().value(2)));

    // Free text: as typed, cleaned and cut by the program whatever the page let through.
    QVERIFY(m_browser.waitFor(folded, true)); // sent: folded away again
    // Setting the value by script passes by any limit on typing. The text is 9 characters and 80
    // more, with a tab among them: the program has to turn the tab into a space and cut the rest
    // at MaxLength.
    m_browser.evaluate(QStringLiteral("document.getElementById('MessageText').value = 'スライド\t12 を' + 'あ'.repeat(80); true"));
    QVERIFY(m_browser.click(QStringLiteral("#MessageMenu")));
    QVERIFY(m_browser.click(QStringLiteral("#SendMessage")));
    QTRY_VERIFY(m_message->text().startsWith(QStringLiteral("スライド 12 をあ")));
    QCOMPARE(m_message->text().size(), SpeakerMessage::MaxLength);
    QVERIFY(m_browser.click(QStringLiteral("#MessageMenu")));
    QVERIFY(m_browser.click(QStringLiteral("#ClearMessage")));
    QTRY_VERIFY(!m_message->isShown());

    QVERIFY(m_browser.click(QStringLiteral("#NextTalk")));
    // From talk 0 the step goes to 2, over the cancelled talk 1, by a single run of the callback.
    QTRY_COMPARE(m_session->current(), 2);
    QCOMPARE(m_steps, 1);
    // While the clock runs the next talk is refused, and the remote says why.
    f.click("Command1");
    QVERIFY(m_browser.waitFor(PageButtons, windowButtons()));
    // Set directly and not through the callback, so m_steps stays at 1 and the check at the end
    // can show that the refused press did not reach it.
    m_session->setCurrent(0);
    // The page has to know of the first talk before the button is pressed, so that the refusal
    // below is the answer to this press.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talk"), MarkupTitle));
    QVERIFY(m_browser.click(QStringLiteral("#NextTalk")));
    QVERIFY(m_browser.waitFor(QStringLiteral("getComputedStyle(document.getElementById('status')).display !== 'none'"
                                             " && document.getElementById('status').textContent.includes('リセットしてから')"),
                              true));
    // The refusal comes before the step: neither the current talk nor the count of callback runs
    // has changed.
    QCOMPARE(m_session->current(), 0);
    QCOMPARE(m_steps, 1);
    QVERIFY(pageShowsWindow());
}

void TestBrowser::programmePageListsTheSession_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::newRow("phone upright") << QSize(390, 844);
    QTest::newRow("laptop") << QSize(1024, 640);
}

void TestBrowser::programmePageListsTheSession()
{
    QFETCH(QSize, viewport);
    startWindow(true);
    m_browser.setViewport(viewport);
    QVERIFY(m_browser.navigate(base() + QStringLiteral("/programme")));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    // The page is opened with nothing loaded and says so. The programme loaded next therefore has
    // to arrive over the open connection, not with the page.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('empty').hidden"), false));

    m_session->load(threeTalks(), QString());
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talks"), QStringLiteral("3")));
    // One text for each row: planned and actual start, code, speaker, title, minutes, and time
    // over or under, joined by bars. cells[4] is the title, the cell that is struck through for a
    // cancelled talk.
    const QString rows = QStringLiteral(R"JS([...document.querySelectorAll('#ProgrammeList tbody tr')].map((r) =>
  [...r.cells].map((c) => c.textContent).join('|') + (r.classList.contains('current') ? ' <current>' : '')
    + (getComputedStyle(r.cells[4]).textDecorationLine === 'line-through' ? ' <struck>' : '')))JS");
    // The actual start and the last cell are empty, as no talk has run yet. The cancelled talk has
    // 中止, "cancelled", in place of its minutes and shares 13:15 with the talk after it.
    QCOMPARE(m_browser.evaluate(rows).toArray().toVariantList(),
             (QVariantList{QStringLiteral("13:00||B-2-01|山田 太郎|") + MarkupTitle + QStringLiteral("|12 + 3| <current>"),
                           QStringLiteral("13:15||B-2-02|田中 次郎|来なかった講演|中止| <struck>"),
                           QStringLiteral("13:15||B-2-03|鈴木 一郎|液体の中の泡|12 + 3|")}));
    // The markup in the first title made no element in the list either.
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.querySelectorAll('img, tbody script').length")), QJsonValue(0));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('SessionName').textContent")).toString(),
             QStringLiteral("一般講演 B-2"));
    // Small enough for the phone: nothing wider than the page.
    QVERIFY(m_browser.evaluate(QStringLiteral("document.documentElement.scrollWidth <= innerWidth")).toBool());

    // The same push moves the mark.
    QVERIFY(m_session->setCurrent(2));
    // While no row is marked, the script throws, evaluate() gives undefined and the wait simply
    // goes on.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelector('tr.current td.code').textContent"),
                              QStringLiteral("B-2-03")));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('clock').textContent"), m_fixture->text("Label3")));
}

// The real program with a programme named on its command line: the page
// names the talks, the list page lists them.
void TestBrowser::programShowsItsProgrammeInTheBrowser()
{
    QProcess program;
    program.setWorkingDirectory(m_fixture->dir());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TAVRIN_EXE),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--programme"),
                   QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-programme-sample.csv")});
    QVERIFY(program.waitForStarted(10000));
    // Ends the program on every way out, failed checks included. Declared after the process, it
    // runs before the process object is destroyed.
    const auto end = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    // Tried twice, since the program may not be listening yet at the first go.
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')) || m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talk"),
                              QStringLiteral("雑音環境下における自己教師あり音声表現の頑健性評価"), 10000));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.querySelector('#TalkNext .code').textContent")).toString(),
             QStringLiteral("B-2-02"));
    QVERIFY(m_browser.navigate(base() + QStringLiteral("/programme")));
    // The sample file holds six talks; the page reports their number once the list is there.
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talks"), QStringLiteral("6"), 10000));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.querySelector('tr.current td.code').textContent")).toString(),
             QStringLiteral("B-2-01"));
}

void TestBrowser::pagesInEnglish_data()
{
    // A path, whether threeTalks() is loaded, the page's size, and texts that must be among those
    // found. "remote" is replaced by the service's real remote path in the test.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("programme");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("the view with a session, laptop")
        << "/" << true << QSize(1024, 640) << QStringList{"Tavrin conference timer", "Next", "Programme"};
    QTest::newRow("the remote, its message panel open, phone")
        << "remote" << true << QSize(390, 844)
        << QStringList{"Next talk", "Message to the speaker ▾", "Type a message", "Show", "Clear"};
    QTest::newRow("the programme, none loaded, phone")
        << "/programme" << false << QSize(390, 844) << QStringList{"No programme is loaded.", "Back to the clock"};
    // Texts from the style sheet are written as PageOwnTexts collects them: the pseudo-element, a
    // space, and the content with its own quotes. They label the cards that the narrow page shows
    // in place of table headings.
    QTest::newRow("the programme listed, phone (no headings)")
        << "/programme" << true << QSize(390, 844)
        << QStringList{"Cancelled", "::before \"Started \"", "::after \" min\""};
    QTest::newRow("the programme listed, laptop")
        << "/programme" << true << QSize(1024, 640)
        << QStringList{"Programme — Tavrin conference timer", "Planned", "Started", "No.", "Speaker", "Title", "Minutes",
                       "Over/under", "Cancelled"};
}

// Every text of the page's own in English, none cut, in a real browser; the
// program's data (the talks, the banners of Tavrin.cfg) as it is.
void TestBrowser::pagesInEnglish()
{
    QFETCH(QString, path);
    QFETCH(bool, programme);
    QFETCH(QSize, viewport);
    QFETCH(QStringList, expected);
    startWindow(true);
    // Started, on the list: a phone's card says so.
    Programme talks = threeTalks();
    if (path == QLatin1String("/programme"))
        talks.talks[0].actualStart = QDateTime(QDate::currentDate(), QTime(13, 1));
    if (programme)
        m_session->load(talks, QString());
    // Switched before the page is opened, so it is served in English from the start;
    // pageFollowsTheInterfaceLanguage() covers the switch under an open page. The guard's name
    // says what it brings back.
    const auto japanese = inEnglish();
    m_browser.setViewport(viewport);
    QVERIFY(m_browser.navigate(base() + (path == QLatin1String("remote") ? sharingOf(*m_web)->service()->remotePath() : path)));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.live"), QStringLiteral("1")));
    // The message panel is folded at first, and PageOwnTexts leaves out what is not shown, so it
    // is opened to have its texts checked too.
    if (path == QLatin1String("remote")) {
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelectorAll('#presets button').length"), 4));
        QVERIFY(m_browser.click(QStringLiteral("#MessageMenu")));
        QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('say').hidden"), false));
    }
    // The rows arrive after the page itself; without this wait the texts could be gathered from a
    // list that is still empty.
    if (programme && path == QLatin1String("/programme"))
        QVERIFY(m_browser.waitFor(QStringLiteral("document.body.dataset.talks"), QStringLiteral("3")));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("en"));

    QStringList texts;
    for (const QJsonValue &t : m_browser.evaluate(PageOwnTexts).toArray())
        texts << t.toString();
    for (const QString &t : std::as_const(texts))
        QVERIFY2(japaneseIn(t).isEmpty(), qPrintable(t));
    // This also guards the loop before it, which would pass without looking at anything if the
    // script had returned no texts.
    for (const QString &e : std::as_const(expected))
        QVERIFY2(texts.contains(e), qPrintable(e + QLatin1String(" not in: ") + texts.join(QLatin1String(" | "))));
    // The script names the elements at fault, so an empty list is the good case. One pixel is
    // allowed for rounding: in a box 100 wide, text of 101 passes and text of 102 is reported.
    const QJsonArray cut = m_browser.evaluate(PageTextsCut).toArray();
    QVERIFY2(cut.isEmpty(), QJsonDocument(cut).toJson(QJsonDocument::Compact).constData());
    // The heading shows the session's name as the chair wrote it, in Japanese even here, and the
    // page's own word when no programme is loaded.
    if (path == QLatin1String("/programme"))
        QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('SessionName').textContent")).toString(),
                 programme ? QStringLiteral("一般講演 B-2") : QStringLiteral("Programme"));
    // The chair's words stay as they are.
    if (programme && path == QLatin1String("/"))
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelector('#TalkNext .title').textContent"),
                                  QStringLiteral("液体の中の泡")));
}

// An open page loads again in the language the chair switches to, and goes
// on showing the window; a remote keeps a message being written until it
// is sent.
void TestBrowser::pageFollowsTheInterfaceLanguage()
{
    startWindow(true);
    m_session->load(threeTalks(), QString());
    const QString lang = QStringLiteral("document.documentElement.lang");
    const QString nextLabel = QStringLiteral("document.querySelector('#TalkNext .label').textContent");
    QVERIFY(m_browser.navigate(base() + QLatin1Char('/')));
    QVERIFY(pageShowsWindow());
    QCOMPARE(m_browser.evaluate(nextLabel).toString(), QStringLiteral("次"));
    {
        // The guard lives in this block alone: its end is the switch back to Japanese that the
        // waits after the block look for.
        const auto japanese = inEnglish();
        QVERIFY(m_browser.waitFor(lang, QStringLiteral("en")));
        QVERIFY(m_browser.waitFor(nextLabel, QStringLiteral("Next")));
        // The page has been loaded again by now, so this shows that its new connection follows the
        // window as well.
        QVERIFY(pageShowsWindow());
    }
    QVERIFY(m_browser.waitFor(lang, QStringLiteral("ja")));
    QVERIFY(m_browser.waitFor(nextLabel, QStringLiteral("次")));
    QVERIFY(pageShowsWindow());

    QVERIFY(m_browser.navigate(base() + sharingOf(*m_web)->service()->remotePath()));
    QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelectorAll('#presets button').length"), 4));
    QVERIFY(m_browser.click(QStringLiteral("#MessageMenu")));
    // A message begun but not sent, which a reload would wipe out.
    m_browser.evaluate(QStringLiteral("document.getElementById('MessageText').value = 'スライド 12 へ'; true"));
    const auto japanese = inEnglish();
    // Longer than two beats of the service, so the page has had time to learn of the new language
    // and its staying in Japanese is a choice, not a delay.
    QTest::qWait(2 * WebService::BeatMs + 300);
    QCOMPARE(m_browser.evaluate(lang).toString(), QStringLiteral("ja"));
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('MessageText').value")).toString(),
             QStringLiteral("スライド 12 へ"));
    // Sending ends the reason to wait: the text arrives unchanged, and only then does the page
    // load again in English.
    QVERIFY(m_browser.click(QStringLiteral("#SendMessage")));
    QTRY_COMPARE(m_message->text(), QStringLiteral("スライド 12 へ"));
    QVERIFY(m_browser.waitFor(lang, QStringLiteral("en")));
    // Still the remote, with its secret.
    QVERIFY(m_browser.waitFor(QStringLiteral("!document.getElementById('buttons').hidden && document.body.dataset.live"),
                              QStringLiteral("1")));
    // The label of a button that only the remote shows, now in the new language.
    QCOMPARE(m_browser.evaluate(QStringLiteral("document.getElementById('NextTalk').textContent")).toString(),
             QStringLiteral("Next talk"));
}

// Supplies main() with the application object that the window needs. The include after it brings
// in the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
