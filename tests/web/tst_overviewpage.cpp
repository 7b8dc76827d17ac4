/*
 * Runs the overview page in a real browser against a live WebService and checks what the page ends
 * up showing. Each page test fills a Grid with made-up tiles, attaches it to its own service on
 * the loopback address, opens the page and waits for the tiles before it asserts anything. Data
 * goes from the tiles through Grid::message() and the service to the page, where scripts read back
 * texts, classes, colours and boxes. The browser is the one thing the tests share, started once
 * before them.
 */
#include "chromium.h"
#include "language.h"
#include "overviewface.h"
#include "overviewfeed.h"
#include "webservice.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

namespace {

// Builds a tile whose state carries the same room name as the tile itself. The connection defaults
// to Live, so a test names it only when it wants another.
RoomTile roomTile(const QString &room, const QString &clock, BgrColour colour, int behind,
                  RoomTile::Connection connection = RoomTile::Connection::Live)
{
    RoomTile t;
    t.room = room;
    t.connection = connection;
    RoomState s;
    s.room = room;
    s.clock = clock;
    s.colour = colour;
    s.behindMinutes = behind;
    // The number's last digit is the length of the room's name modulo 10, so expected texts depend
    // on the name: "A会場" has 3 characters and gives "A-1-03".
    s.current = {QStringLiteral("A-1-0%1").arg(room.size() % 10), QStringLiteral("長谷川 みどり子"), QString()};
    t.state = s;
    return t;
}

// The grid as the overview window hands it to the service: the faces of
// its rooms' tiles, told when they changed.
class Grid : public OverviewFeed
{
public:
    // Builds the message from the tiles as they stand at the call; nothing is cached, so a later
    // call picks up any change.
    QByteArray message() const override
    {
        QList<TileFace> faces;
        for (const RoomTile &t : tiles)
            faces.append(tileFace(t));
        return overviewPageMessage(QStringLiteral("jsai2027"), faces, QStringLiteral("ブローカーに接続中"));
    }
    void changeTo(const QList<RoomTile> &t)
    {
        // The tiles are replaced before the signal, since a directly connected receiver may call
        // message() while the signal is being emitted and would otherwise get the old grid.
        tiles = t;
        emit changed();
    }
    // Open to the tests, which fill it before attaching the grid; a change after that goes through
    // changeTo(), because plain assignment emits nothing.
    QList<RoomTile> tiles;
};

// The page's tiles: their texts in order, their classes and clock colours.
const QString PageTiles = QStringLiteral(R"JS((() => [...document.querySelectorAll('#grid .tile')].map(t =>
  [...t.children].map(s => s.textContent).concat([t.className, getComputedStyle(t.children[1]).color])))())JS");

// Whether any of the page's texts is cut or runs out of its tile.
const QString AnythingCut = QStringLiteral(R"JS((() => [...document.querySelectorAll('#grid .tile')].some(t => {
  const b = t.getBoundingClientRect();
  return [...t.children].some(s => { const r = s.getBoundingClientRect();
    return s.scrollWidth > s.clientWidth + 1 || r.left < b.left || r.right > b.right || r.top < b.top || r.bottom > b.bottom; })
    || b.right > innerWidth || b.bottom > innerHeight; }))())JS");

} // namespace

class TestOverviewPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An empty string means the browser started. A failure here makes Qt Test skip the test
        // functions.
        const QString error = m_browser.start(QSize(1920, 1080));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The grid of rooms in a real browser: the window's texts, the clock's
    // colours, the tiles drawn to the eye, and a change pushed at once.
    void pageShowsTheGridAndFollowsIt()
    {
        // Declared before the service, which is handed its address, so that it is destroyed after
        // it.
        Grid grid;
        grid.tiles = {roomTile(QStringLiteral("A会場"), QStringLiteral("03:12"), Green, 5),
                      roomTile(QStringLiteral("B会場"), QStringLiteral("16:01"), Red, 2),
                      roomTile(QStringLiteral("C会場"), QStringLiteral("05:00"), Yellow, 0, RoomTile::Connection::Offline)};
        WebService service(nullptr);
        service.attachOverview(&grid);
        // Port 0 lets the system pick a free port, which port() then reports for the address.
        QVERIFY(service.start(QHostAddress::LocalHost, 0).ok);
        QVERIFY(m_browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(service.port())));
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelectorAll('#grid .tile').length"), 3));
        const QJsonArray tiles = m_browser.evaluate(PageTiles).toArray();
        // One tile's row as strings: five texts (room, clock, talk, delay, connection), then the
        // class at index 5 and the clock's computed colour at 6. The mid() calls below count on
        // this order.
        const auto row = [&](int i) {
            QStringList r;
            for (const QJsonValue &v : tiles[i].toArray())
                r << v.toString();
            return r;
        };
        QCOMPARE(row(0), (QStringList{"A会場", "03:12", "A-1-03 長谷川 みどり子", "予定より 5 分遅れ", "接続中", "tile",
                                      "rgb(0, 255, 0)"}));
        QCOMPARE(row(1).mid(0, 2), (QStringList{"B会場", "16:01"}));
        QCOMPARE(row(1).mid(5), (QStringList{"tile over", "rgb(255, 0, 0)"}));
        QCOMPARE(row(2).mid(4, 2), (QStringList{"オフライン", "tile offline"}));
        QCOMPARE(m_browser.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("会議全体の一覧 — jsai2027"));

        // Only the first tile differs and the count stays at three, so the waits look at the first
        // tile's clock. The page is not loaded again, so the new time has to reach the one already
        // open.
        QList<RoomTile> next = grid.tiles;
        next[0] = roomTile(QStringLiteral("A会場"), QStringLiteral("03:13"), Yellow, 6);
        grid.changeTo(next);
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelector('#grid .tile .clock').textContent"),
                                  QStringLiteral("03:13"), 1000));
        QVERIFY(m_browser.waitFor(QStringLiteral("getComputedStyle(document.querySelector('#grid .tile .clock')).color"),
                                  QStringLiteral("rgb(255, 255, 0)"), 1000));
    }

    // A room's name that is markup stays text: no element is made of it.
    void markupStaysText()
    {
        Grid grid;
        // Were this parsed as HTML, the image would fail to load and its handler would change the
        // title, and a b element would appear.
        const QString markup = QStringLiteral(R"(<img src=x onerror="document.title='owned'"><b>X</b>)");
        grid.tiles = {roomTile(markup, QStringLiteral("01:00"), Green, 0)};
        WebService service(nullptr);
        service.attachOverview(&grid);
        QVERIFY(service.start(QHostAddress::LocalHost, 0).ok);
        QVERIFY(m_browser.navigate(QStringLiteral("http://127.0.0.1:%1/overview").arg(service.port())));
        // The ?. gives undefined while there is no tile yet, instead of throwing.
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelector('#grid .tile .room')?.textContent"), markup));
        QCOMPARE(m_browser.evaluate(QStringLiteral("document.querySelectorAll('#grid img, #grid b').length")).toInt(), 0);
        // An image's error handler runs asynchronously, so the title is given time to change
        // before it is checked.
        QTest::qWait(200);
        QVERIFY(m_browser.evaluate(QStringLiteral("document.title")).toString() != QLatin1String("owned"));
    }

    // Twenty rooms on a wall monitor's page, eight on a laptop's: every
    // text whole inside its tile, every tile on the screen.
    void nothingCut_data()
    {
        // Names and types have to match the QFETCH lines in nothingCut().
        QTest::addColumn<int>("rooms");
        QTest::addColumn<QSize>("viewport");
        QTest::newRow("20 rooms at 1920x1080") << 20 << QSize(1920, 1080);
        QTest::newRow("8 rooms at 1280x800") << 8 << QSize(1280, 800);
    }
    void nothingCut()
    {
        QFETCH(int, rooms);
        QFETCH(QSize, viewport);
        QVERIFY(m_browser.setViewport(viewport));
        Grid grid;
        // Long names and a negative delay, with clocks alternating between "12:34" at even indexes
        // and the wider "100:00" at odd ones.
        for (int i = 0; i < rooms; ++i)
            grid.tiles.append(roomTile(QStringLiteral("第%1会場（国際会議場）").arg(i + 1),
                                       i % 2 ? QStringLiteral("100:00") : QStringLiteral("12:34"), Red, -12));
        WebService service(nullptr);
        service.attachOverview(&grid);
        QVERIFY(service.start(QHostAddress::LocalHost, 0).ok);
        QVERIFY(m_browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(service.port())));
        // AnythingCut is false for a grid without tiles, so the full count has to be there first
        // or the check would pass on an empty page.
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelectorAll('#grid .tile').length"), rooms));
        QTest::qWait(100);
        QCOMPARE(m_browser.evaluate(AnythingCut).toBool(), false);
    }

    // In English the page's own texts are English; the rooms' as sent.
    void pageInEnglish()
    {
        setInterfaceLanguage(Language::English);
        // QVERIFY and QCOMPARE return from the function when they fail; the guard puts Japanese
        // back on that path too, for tests that expect Japanese texts.
        const auto japanese = qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
        Grid grid;
        grid.tiles = {roomTile(QStringLiteral("A会場"), QStringLiteral("03:12"), Green, 5)};
        WebService service(nullptr);
        service.attachOverview(&grid);
        QVERIFY(service.start(QHostAddress::LocalHost, 0).ok);
        QVERIFY(m_browser.navigate(QStringLiteral("http://127.0.0.1:%1/overview").arg(service.port())));
        QVERIFY(m_browser.waitFor(QStringLiteral("document.querySelector('#grid .tile .room')?.textContent"),
                                  QStringLiteral("A会場")));
        QCOMPARE(m_browser.evaluate(QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("en"));
        QCOMPARE(m_browser.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("Conference overview — jsai2027"));
        // Stopped with the page still open, so the page itself has to notice the loss and say so
        // in English.
        service.stop();
        QVERIFY(m_browser.waitFor(QStringLiteral("document.getElementById('status').textContent"),
                                  QStringLiteral("Lost the connection to the program. Reconnecting…")));
    }

private:
    Chromium m_browser;
};

// Needs no GUI application in this process. The moc file is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestOverviewPage)
#include "tst_overviewpage.moc"
