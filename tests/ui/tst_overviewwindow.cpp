/*
 * Runs a real OverviewWindow against a broker started for the test, with MqttLink clients playing
 * the rooms, and checks what its tiles, labels and buttons show. A state goes from Room::publish
 * through the broker to the window's link and model and on to the grid, where the helpers read it
 * back by object name. Some tests skip the network and hand payloads straight to the model with
 * take(). Changes arrive through the event loop, so a test first polls with a timeout for one sign
 * of them and then compares the rest at once. Broker and interface language are shared state,
 * which init() and cleanup() set up and put back.
 */
#include "broker.h"
#include "japanesecheck.h"
#include "language.h"
#include "loopwatch.h"
#include "mqttlink.h"
#include "overviewgrid.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "roomstate.h"
#include "webservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>

#include <memory>

namespace {

// Goes into the window's settings and the topics built by stateTopic and noticeTopic. The literal
// topics "tavrin/jsai2027/..." and the expected window titles repeat the name by hand, so they
// have to change along with it.
const QString Conference = QStringLiteral("jsai2027");
// Two accounts, both registered with the broker in init(): the window logs in as the office, and
// the rooms and the other test clients as the room.
const QString OfficeUser = QStringLiteral("office");
const QString OfficePassword = QStringLiteral("office-pw");
const QString RoomUser = QStringLiteral("room");
const QString RoomPassword = QStringLiteral("room-pw");

// The password is not part of the settings; the window takes it as a second constructor argument,
// which lets one test pass a wrong one. TLS is off and plainAllowed on, and the status texts
// expected further down say "unencrypted" because of it.
ConferenceSettings settingsFor(const TestBroker &broker)
{
    ConferenceSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    s.tls = false;
    s.plainAllowed = true;
    s.user = OfficeUser;
    s.conference = Conference;
    return s;
}

// Clients connected at the same time need different ids, since an MQTT broker drops the older of
// two connections that share one. Will and subscriptions are left out; a caller adds them to the
// options before it builds the link from them.
LinkOptions linkTo(const TestBroker &broker, const QString &id)
{
    LinkOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = broker.port();
    o.tls = false;
    o.user = RoomUser;
    o.password = RoomPassword.toUtf8();
    o.clientId = id;
    o.keepaliveSeconds = 5;
    return o;
}

// A running state with a fixed talk. The sign of behind picks the delay wording: 4 reads as four
// minutes late, 0 as on schedule, -3 as three minutes ahead. The sequence number is not set here:
// Room::publish counts it up, and a test that calls take() itself sets it where the order matters.
RoomState stateOf(const QString &room, const QString &clock, BgrColour colour, std::optional<int> behind = 0)
{
    RoomState s;
    s.room = room;
    s.clock = clock;
    s.colour = colour;
    s.run = RunState::Running;
    s.current = {QStringLiteral("A-1-02"), QStringLiteral("山田 太郎"), QStringLiteral("題目")};
    s.behindMinutes = behind;
    return s;
}

// A room as the overview meets it: a link of its own that publishes its
// retained state, with the room's last will.
class Room
{
public:
    // The name is hashed to hex, which keeps the client id plain ASCII for Japanese names; two
    // Rooms of one name on the same broker would therefore get the same id. The will has to be in
    // the options before the link is made, because MQTT sends it with the connect request. start()
    // is not waited for: tests publish straight away and count on the link to deliver once it is
    // connected.
    Room(const TestBroker &broker, const QString &name)
        : m_name(name)
    {
        LinkOptions o = linkTo(broker, QStringLiteral("room-") + QString::number(qHash(name), 16));
        o.willTopic = stateTopic(Conference, name);
        o.willPayload = roomWillMessage(name);
        link = std::make_unique<MqttLink>(o);
        link->start();
    }
    // Takes the state by value in order to number it: the first message is 1 and each later one is
    // higher, even if its clock repeats or goes back. It is published retained, so a window that
    // subscribes later still gets the room's last state.
    void publish(RoomState s)
    {
        s.seq = ++m_seq;
        link->publish(stateTopic(Conference, m_name), roomStateMessage(s), true);
    }

    // Public so that a test can wait for the room's own connection.
    std::unique_ptr<MqttLink> link;

private:
    QString m_name;
    quint64 m_seq = 0;
};

// Finds a tile by its "room" property and not by its visible text, so it works in either language.
// Null is an ordinary answer while a room's first message is still on its way.
OverviewTile *tileOf(OverviewWindow &w, const QString &room)
{
    const QList<OverviewTile *> tiles = w.findChildren<OverviewTile *>(QStringLiteral("OverviewTile"));
    for (OverviewTile *t : tiles)
        if (t->property("room").toString() == room)
            return t;
    return nullptr;
}

// A missing tile gives an empty string, so a polling comparison can start before the tile exists.
// The label itself must exist in the tile; only the tile is checked for null.
QString labelOf(OverviewWindow &w, const QString &room, const char *name)
{
    OverviewTile *t = tileOf(w, room);
    return t ? t->findChild<QLabel *>(QLatin1String(name))->text() : QString();
}

// Reads the colour from the label's palette, so it sees what the tile has set there and not
// painted pixels. Without a tile the result is an invalid colour, which equals none of the
// expected ones.
QColor clockColourOf(OverviewWindow &w, const QString &room)
{
    OverviewTile *t = tileOf(w, room);
    return t ? t->findChild<QLabel *>(QStringLiteral("TileClock"))->palette().color(QPalette::WindowText) : QColor();
}

// Lists the names in the grid's own order, so comparing the result checks the sorting as well as
// the set of rooms.
QStringList shownRooms(OverviewWindow &w)
{
    QStringList rooms;
    for (int i = 0; i < w.grid()->count(); ++i)
        rooms << w.grid()->tile(i)->property("room").toString();
    return rooms;
}

// Every text a person reads in the window: its title, its labels and
// buttons, the notice field's hint, the tiles' bands.
QStringList readTexts(QWidget &w)
{
    // Empty labels are left out, so two results are equal only if the same labels are filled. For
    // the input field the hint is taken and not what was typed, which is why a notice in Japanese
    // does not disturb the English check.
    QStringList texts{w.windowTitle()};
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    for (const QPushButton *b : w.findChildren<QPushButton *>())
        texts << b->text();
    for (const QLineEdit *e : w.findChildren<QLineEdit *>())
        texts << e->placeholderText();
    return texts;
}

// For a line such as "VmRSS:   51234 kB", mid(6) cuts the label, trimmed() the padding, and the
// first word gives 51234. Without /proc or without that line the result is -1.
qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order they stand here, with init() and cleanup() around
// each test and around each data row of a test.
class TestOverviewWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first window is made. The tests that compare text widths with label
    // widths measure with these substituted fonts, so their outcome depends on the faces named
    // here.
    void initTestCase()
    {
        // The faces the program maps the design's onto.
        QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    }
    // Retained messages live in the broker, so one shared by all tests would hand the rooms of one
    // test to the window of the next. Both checks print the broker's log when they fail.
    void init()
    {
        m_broker = std::make_unique<TestBroker>(
            QList<TestBroker::User>{{OfficeUser, OfficePassword}, {RoomUser, RoomPassword}});
        QVERIFY2(m_broker->ok(), qPrintable(m_broker->log()));
        QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    }
    // Windows and links are locals of the test functions, so they are gone before the broker they
    // talk to is taken down.
    void cleanup()
    {
        m_broker.reset();
        setInterfaceLanguage(Language::Japanese); // after a failed check too
    }

    // Three rooms through the three colours of the clock: each tile shows
    // the room's text and colour within a second, in the order of the
    // rooms' names whatever order they came in.
    void tilesFollowTheRooms()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.resize(1280, 800);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("会議全体の一覧 — jsai2027"));
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        // Created and published as C, A, B, so the order A, B, C expected below can only come from
        // sorting by name.
        Room c(*m_broker, QStringLiteral("C会場")), a(*m_broker, QStringLiteral("A会場")),
            b(*m_broker, QStringLiteral("B会場"));
        c.publish(stateOf(QStringLiteral("C会場"), QStringLiteral("00:01"), Green));
        a.publish(stateOf(QStringLiteral("A会場"), QStringLiteral("00:01"), Green));
        // Four minutes late, unlike the two others, so the delay text checked below must belong to
        // this very room.
        b.publish(stateOf(QStringLiteral("B会場"), QStringLiteral("00:01"), Green, 4));
        QTRY_COMPARE_WITH_TIMEOUT(shownRooms(w), (QStringList{"A会場", "B会場", "C会場"}), 5000);
        QCOMPARE(labelOf(w, QStringLiteral("B会場"), "TileDelay"), QStringLiteral("予定より 4 分遅れ"));
        QCOMPARE(labelOf(w, QStringLiteral("B会場"), "TileTalk"), QStringLiteral("A-1-02 山田 太郎"));
        QCOMPARE(labelOf(w, QStringLiteral("B会場"), "TileConnection"), QStringLiteral("接続中"));
        // Colour and clock are sent as separate values. Green looks the same with red and blue
        // exchanged, so it is the yellow and red rows that would show a mix-up between the BGR
        // value sent and the RGB colour painted.
        const struct {
            const char *clock;
            BgrColour colour;
            QColor shown;
        } phases[] = {{"12:00", Green, QColor(0, 255, 0)}, {"15:00", Yellow, QColor(255, 255, 0)},
                      {"15:01", Red, QColor(255, 0, 0)}};
        for (const auto &p : phases) {
            // Started before the first publish, so the second covers the whole way of all three
            // rooms. The polls below have a second each, and only the check after them bounds
            // their sum.
            QElapsedTimer took;
            took.start();
            a.publish(stateOf(QStringLiteral("A会場"), QLatin1String(p.clock), p.colour));
            b.publish(stateOf(QStringLiteral("B会場"), QLatin1String(p.clock), p.colour));
            c.publish(stateOf(QStringLiteral("C会場"), QLatin1String(p.clock), p.colour));
            for (const char *room : {"A会場", "B会場", "C会場"}) {
                QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QString::fromUtf8(room), "TileClock"), QLatin1String(p.clock), 1000);
                QCOMPARE(clockColourOf(w, QString::fromUtf8(room)), p.shown);
            }
            QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        }
        // The last phase leaves A at 15:01 in red, and the tile's face must report that as over
        // time.
        QCOMPARE(tileOf(w, QStringLiteral("A会場"))->face().attention, TileFace::Attention::Over);
    }

    // A room whose connection dies without a word: the broker sends its
    // last will, and the tile says offline. A room that says nothing for
    // longer than the model allows is silent.
    void offlineByWillAndSilent()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        // This link stays connected for the whole test, so what is tested on Q is silence and not
        // a lost connection.
        Room quiet(*m_broker, QStringLiteral("Q会場"));
        quiet.publish(stateOf(QStringLiteral("Q会場"), QStringLiteral("03:00"), Green));
        // A client that dies at once: the broker's own command-line client,
        // killed, leaves its will.
        QProcess dying;
        // A separate process is used because it can be killed: it then sends no MQTT disconnect,
        // and that is the case in which the broker publishes a will. The topic it subscribes to
        // only gives it a reason to stay. The will goes to D's state topic with the same kind of
        // payload a Room registers.
        dying.start(QStringLiteral("mosquitto_sub"),
                    {"-h", "127.0.0.1", "-p", QString::number(m_broker->port()), "-u", RoomUser, "-P", RoomPassword,
                     "-i", "dying-room", "-t", "tavrin/jsai2027/none", "--will-topic",
                     stateTopic(Conference, QStringLiteral("D会場")), "--will-payload",
                     QString::fromUtf8(roomWillMessage(QStringLiteral("D会場"))), "--will-retain", "--will-qos", "1"});
        // Covers only the start of the process, not its connection to the broker.
        QVERIFY(dying.waitForStarted(3000));
        // Its state first, from another link, then the death.
        Room d(*m_broker, QStringLiteral("D会場"));
        d.publish(stateOf(QStringLiteral("D会場"), QStringLiteral("05:00"), Green));
        // The live state has to be on the tile before the kill. If it came after the will, it
        // would make the room look connected again.
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("D会場"), "TileClock"), QStringLiteral("05:00"), 3000);
        // Leaves the client time to finish connecting, since the broker holds a will only from a
        // client that has connected.
        QTest::qWait(300);
        dying.kill();
        QVERIFY(dying.waitForFinished(3000));
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("D会場"), "TileConnection"), QStringLiteral("オフライン"), 3000);
        QCOMPARE(tileOf(w, QStringLiteral("D会場"))->face().attention, TileFace::Attention::Offline);
        // D's last published colour was green, so any other colour shows that the tile no longer
        // presents the clock as live.
        QVERIFY(clockColourOf(w, QStringLiteral("D会場")) != QColor(0, 255, 0));

        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("Q会場"), "TileClock"), QStringLiteral("03:00"), 3000);
        // The wait just above makes sure that Q is in the model, so the search finds it and the
        // result can be dereferenced.
        const RoomTile &q = *std::find_if(w.model()->tiles().cbegin(), w.model()->tiles().cend(),
                                          [](const RoomTile &t) { return t.room == QStringLiteral("Q会場"); });
        // The time is handed in: Q's last message plus the limit plus four seconds, so the test
        // need not wait that long. Only the first five characters are compared below, the four of
        // 応答なし and the space, as what follows them is not fixed.
        w.model()->age(q.lastHeardMs + OverviewModel::SilentAfterMs + 4000);
        // The window shows the rooms' changes together, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("Q会場"), "TileConnection").left(5),
                                  QStringLiteral("応答なし "), 1000);
        QCOMPARE(tileOf(w, QStringLiteral("Q会場"))->face().attention, TileFace::Attention::Silent);
    }

    // What a hostile client writes on the room topics changes nothing of
    // the real rooms' tiles and is counted; ten thousand invented rooms
    // leave the window's memory bounded and the real rooms shown.
    void hostilePayloads()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.resize(1920, 1080);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        Room a(*m_broker, QStringLiteral("A会場"));
        // The name holds tags and a character entity. The label must show it letter for letter, so
        // the test fails if it is taken for rich text or if &amp; is turned into &.
        Room markup(*m_broker, QStringLiteral("<img src=x onerror=alert(1)><b>X&amp;"));
        a.publish(stateOf(QStringLiteral("A会場"), QStringLiteral("07:00"), Yellow));
        markup.publish(stateOf(QStringLiteral("<img src=x onerror=alert(1)><b>X&amp;"), QStringLiteral("01:00"), Green));
        QTRY_COMPARE_WITH_TIMEOUT(w.grid()->count(), 2, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("A会場"), "TileClock"), QStringLiteral("07:00"), 3000);
        QCOMPARE(labelOf(w, QStringLiteral("<img src=x onerror=alert(1)><b>X&amp;"), "TileRoom"), QStringLiteral("<img src=x onerror=alert(1)><b>X&amp;"));
        // Measured once the window and its two real tiles are up, so that the growth checked later
        // comes from the flood and not from opening the window.
        const qint64 before = residentKiB();

        // Logs in with the room account, like the real rooms, so the broker handles its messages
        // on the state topics in the same way.
        MqttLink hostile(linkTo(*m_broker, QStringLiteral("hostile")));
        hostile.start();
        QTRY_VERIFY_WITH_TIMEOUT(hostile.status().state == LinkState::Connected, 5000);
        const QString aTopic = stateTopic(Conference, QStringLiteral("A会場"));
        QByteArray deep(3000, '[');
        // One kind of damage per entry: no JSON at all, an object cut short, 3000 brackets never
        // closed, an object for another room than the topic's with an impossible clock, control
        // bytes, and an array where an object belongs. They all go to A's topic, so A's tile is
        // where damage would show.
        const QByteArray bad[] = {
            QByteArray(60 * 1024, 'x'),
            "{\"v\":1,\"room\":\"A会場\",\"clock\":",
            deep,
            "{\"v\":1,\"room\":\"Z会場\",\"clock\":\"99:99\",\"colour\":255}",
            QByteArray("\x01\x02\x1b[2J\x7f", 6),
            "[1,2,3]",
        };
        // Sent one by one with the event loop running in between, and not retained, so the broker
        // does not keep them in place of A's state.
        for (const QByteArray &p : bad) {
            hostile.publish(aTopic, p, false);
            QTest::qWait(30);
        }
        // Names run from 偽00000 to 偽09999, each on its own topic with a well-formed state, so it
        // is the number of rooms and not the content that must be held in check. The loop never
        // returns to the event loop, which makes it one burst.
        for (int i = 0; i < 10000; ++i) {
            RoomState s = stateOf(QStringLiteral("偽%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("00:00"), Red);
            hostile.publish(stateTopic(Conference, s.room), roomStateMessage(s), false);
        }
        // The surplus can end in two places, rooms the model does not show or messages the link
        // drops. Which one comes first is a matter of timing, so either will do.
        QTRY_VERIFY_WITH_TIMEOUT(w.model()->roomsNotShown() > 0 || w.link()->droppedMessages() > 0, 20000);
        QTest::qWait(500);
        // Six were sent and three are enough, so the check does not hang on exactly how many get
        // as far as the model.
        QVERIFY(w.model()->rejectedPayloads() >= 3);
        QVERIFY(w.grid()->count() <= OverviewModel::MaxRooms);
        // A's tile must still show the clock and colour from before the bad payloads, which were
        // all written to its topic.
        QCOMPARE(labelOf(w, QStringLiteral("A会場"), "TileClock"), QStringLiteral("07:00"));
        QCOMPARE(clockColourOf(w, QStringLiteral("A会場")), QColor(255, 255, 0));
        QCOMPARE(labelOf(w, QStringLiteral("<img src=x onerror=alert(1)><b>X&amp;"), "TileClock"), QStringLiteral("01:00"));
        const QString status = w.findChild<QLabel *>(QStringLiteral("OverviewStatus"))->text();
        QVERIFY2(status.contains(QStringLiteral("受け付けなかったデータ")), qPrintable(status));
        // The limit is 80 MiB, written in the KiB that residentKiB() returns.
        const qint64 grew = residentKiB() - before;
        QVERIFY2(grew < 80 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grew)));
        // The real room, ticking on, goes on being followed, though one of
        // its messages may have been dropped behind the flood.
        QElapsedTimer ticking;
        ticking.start();
        bool followed = false;
        // Each round sends a new clock, 07:01, 07:02 and so on, and looks 250 ms later whether the
        // tile shows that very one. A lost or late message costs only its round; the loop ends at
        // the first match, or after 8 seconds, about thirty rounds.
        for (int second = 1; second < 60 && !followed && ticking.elapsed() < 8000; ++second) {
            const QString clock = QStringLiteral("07:%1").arg(second, 2, 10, QLatin1Char('0'));
            a.publish(stateOf(QStringLiteral("A会場"), clock, Yellow));
            QTest::qWait(250);
            followed = labelOf(w, QStringLiteral("A会場"), "TileClock") == clock;
        }
        QVERIFY(followed);
    }

    // A notice to the selected room, then to every room; at most one per
    // room in ten seconds, the refusal said in the window.
    void noticesReachTheRooms()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        Room a(*m_broker, QStringLiteral("A会場")), b(*m_broker, QStringLiteral("B会場"));
        a.publish(stateOf(QStringLiteral("A会場"), QStringLiteral("01:00"), Green));
        b.publish(stateOf(QStringLiteral("B会場"), QStringLiteral("01:00"), Green));
        QTRY_COMPARE_WITH_TIMEOUT(w.grid()->count(), 2, 3000);

        LinkOptions o = linkTo(*m_broker, QStringLiteral("chairs"));
        // The + stands for any room, so this one client hears the notices to A and to B, and the
        // topic tells which room was meant. It has to be set before the link is built from the
        // options.
        o.subscriptions = {QStringLiteral("tavrin/jsai2027/+/notice")};
        MqttLink chairs(o);
        QList<std::pair<QString, RoomNotice>> heard;
        // Connected before start(), so no message can arrive unheard. A payload that does not
        // parse is left out, so the counts below are of well-formed notices.
        connect(&chairs, &MqttLink::received, this, [&](const QString &topic, const QByteArray &payload) {
            if (const auto n = parseRoomNotice(payload))
                heard.append({topic, *n});
        });
        chairs.start();
        QTRY_VERIFY_WITH_TIMEOUT(chairs.status().state == LinkState::Connected, 5000);
        // Leaves time for the subscription to take effect after the connection; a notice sent
        // earlier could pass unheard.
        QTest::qWait(200);

        auto *text = w.findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"));
        auto *send = w.findChild<QPushButton *>(QStringLiteral("OverviewSend"));
        auto *result = w.findChild<QLabel *>(QStringLiteral("OverviewNoticeResult"));
        // The click selects B as the target; with no tile selected a notice is addressed to all
        // rooms.
        QTest::mouseClick(tileOf(w, QStringLiteral("B会場")), Qt::LeftButton);
        text->insert(QStringLiteral("休憩を5分短くしてください"));
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 3000);
        QCOMPARE(heard[0].first, noticeTopic(Conference, QStringLiteral("B会場")));
        QCOMPARE(heard[0].second.text, QStringLiteral("休憩を5分短くしてください"));
        QCOMPARE(heard[0].second.from, QStringLiteral("本部"));
        // The field is emptied once the notice is sent. After a refusal the text stays, as checked
        // below, so it can be sent again without typing.
        QCOMPARE(text->text(), QString());

        // Again at once: held back, and said so.
        text->insert(QStringLiteral("もう一度"));
        // This has to happen within ten seconds of the first notice to B, or it would be let
        // through.
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY2(result->text().contains(QStringLiteral("B会場 へは 10 秒に 1 回")), qPrintable(result->text()));
        QCOMPARE(text->text(), QStringLiteral("もう一度"));

        // To every room: A hears it, B is still held back.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("OverviewAllRooms")), Qt::LeftButton);
        // The field still holds the refused text. The limit is kept per room, so A gets the notice
        // while B is named in the result as held back.
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 3000);
        QCOMPARE(heard[1].first, noticeTopic(Conference, QStringLiteral("A会場")));
        // Serials go on rising across rooms, not separately for each.
        QVERIFY(heard[1].second.serial > heard[0].second.serial);
        QVERIFY(result->text().contains(QStringLiteral("B会場")));
        // Nothing can be polled for when nothing should come, so the test gives a stray third
        // notice time to arrive before it counts again.
        QTest::qWait(300);
        QCOMPARE(heard.size(), 2);

        // Too long, counted as typed: refused, nothing sent.
        text->setText(QString(MaxNoticeLength + 1, QChar(0x3042)));
        // A had a notice a moment ago and is within its ten seconds too, so the result must give
        // the length as the reason and not the wait. The text is one character over the limit,
        // although each あ takes three bytes in UTF-8.
        QTest::mouseClick(tileOf(w, QStringLiteral("A会場")), Qt::LeftButton);
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(result->text().contains(QStringLiteral("%1 文字まで").arg(MaxNoticeLength)));
        QTest::qWait(300);
        QCOMPARE(heard.size(), 2);
    }

    // Rooms send values, never words: rooms that published while the
    // interface was English show the Japanese overview's own words, and a
    // switch while the window is open words every fixed text, each tile and
    // the notice line again, both ways, without a new message from any
    // room. The rooms' names, their talks and the notice as typed stay.
    void wordsFollowTheOverviewsLanguage()
    {
        // Set before the rooms build their messages, so any wording that got into a payload would
        // be English and would show up in the Japanese window below.
        setInterfaceLanguage(Language::English);
        Room a(*m_broker, QStringLiteral("A会場")), b(*m_broker, QStringLiteral("B会場")),
            c(*m_broker, QStringLiteral("C会場"));
        a.publish(stateOf(QStringLiteral("A会場"), QStringLiteral("03:00"), Green, 0));
        b.publish(stateOf(QStringLiteral("B会場"), QStringLiteral("03:00"), Green, 5));
        c.publish(stateOf(QStringLiteral("C会場"), QStringLiteral("03:00"), Green, -3));
        // The delays sent above, 0, 5 and -3, cover the three wordings: on schedule, behind and
        // ahead.
        QTRY_VERIFY_WITH_TIMEOUT(a.link->status().state == LinkState::Connected
                                     && b.link->status().state == LinkState::Connected
                                     && c.link->status().state == LinkState::Connected,
                                 5000);
        setInterfaceLanguage(Language::Japanese);

        // Opened after the rooms have published, so what it shows of them comes from their
        // retained messages.
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.resize(1280, 800);
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(w.grid()->count(), 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        const QString delays = QStringLiteral("予定どおり|予定より 5 分遅れ|予定より 3 分早く進行");
        // Joins the three delays into one string, so that one comparison covers A, B and C and a
        // failure prints them together.
        const auto delaysShown = [&] {
            return QStringList{labelOf(w, QStringLiteral("A会場"), "TileDelay"), labelOf(w, QStringLiteral("B会場"), "TileDelay"),
                               labelOf(w, QStringLiteral("C会場"), "TileDelay")}
                .join(QLatin1Char('|'));
        };
        QCOMPARE(delaysShown(), delays);
        auto *text = w.findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"));
        auto *result = w.findChild<QLabel *>(QStringLiteral("OverviewNoticeResult"));
        // Sending with an empty field puts a message on the result line, so there is one to be
        // worded again when the language changes.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("OverviewSend")), Qt::LeftButton);
        QCOMPARE(result->text(), QStringLiteral("送る連絡を入力してください。"));
        text->insert(QStringLiteral("休憩を5分短く"));
        // The whole window in Japanese, kept for the comparison after switching there and back.
        const QStringList japanese = readTexts(w);

        // The window hears of it through the event loop, as in the program.
        setInterfaceLanguage(Language::English);
        // Only the title is polled for. The comparisons after it are made at once, so the other
        // texts have to be changed by the time the title is.
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Conference overview — jsai2027"));
        QCOMPARE(delaysShown(), QStringLiteral("On schedule|5 min behind|3 min ahead"));
        QCOMPARE(labelOf(w, QStringLiteral("A会場"), "TileConnection"), QStringLiteral("Connected"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("OverviewStatus"))->text(),
                 QStringLiteral("Connected to the broker, unencrypted · Rooms shown: 3"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("OverviewNoticeTarget"))->text(), QStringLiteral("To: all rooms"));
        QCOMPARE(result->text(), QStringLiteral("Type the notice to send."));
        QCOMPARE(text->text(), QStringLiteral("休憩を5分短く"));
        // What came from the rooms and may stay Japanese in the English window: their names and
        // the presenter. Any other Japanese left in a text fails the loop below.
        const QStringList theirs{QStringLiteral("A会場"), QStringLiteral("B会場"), QStringLiteral("C会場"),
                                 QStringLiteral("山田 太郎")};
        for (const QString &shown : readTexts(w))
            QVERIFY2(japaneseLeft(shown, theirs).isEmpty(), qPrintable(shown));
        // Once the layout has taken the longer words.
        for (const QPushButton *button : w.findChildren<QPushButton *>())
            QTRY_VERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        // Compares the width of each text in its label's font with the label's width, because the
        // English words can be longer than the Japanese ones the tiles were first laid out for.
        for (int i = 0; i < w.grid()->count(); ++i) {
            for (const QLabel *l : w.grid()->tile(i)->findChildren<QLabel *>())
                QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
        }
        // A room's change in English words too.
        b.publish(stateOf(QStringLiteral("B会場"), QStringLiteral("03:01"), Green, 6));
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("B会場"), "TileDelay"), QStringLiteral("6 min behind"), 3000);
        // Puts B back to 03:00 and five minutes, the values it had when the Japanese texts were
        // recorded; otherwise the last comparison could not match.
        b.publish(stateOf(QStringLiteral("B会場"), QStringLiteral("03:00"), Green, 5));
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(w, QStringLiteral("B会場"), "TileDelay"), QStringLiteral("5 min behind"), 3000);

        setInterfaceLanguage(Language::Japanese);
        QTRY_COMPARE(readTexts(w), japanese);
    }

    // A room's name is shown as the room gave it, even one that looks like
    // a placeholder of the window's own sentences.
    void roomNameLikeAPlaceholderStaysAsItIs()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.show();
        // If a sentence were filled by chained arg() calls, the name put in for %1 would bring a
        // %2 of its own, and the next call would replace that instead of the sentence's
        // placeholder.
        const QString room = QStringLiteral("%2会場");
        // Goes straight into the model, so the tile appears without waiting for a connection.
        w.model()->take(stateTopic(Conference, room), roomStateMessage(stateOf(room, QStringLiteral("01:00"), Green)), 0);
        QTRY_COMPARE(w.grid()->count(), 1);
        auto *text = w.findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"));
        auto *send = w.findChild<QPushButton *>(QStringLiteral("OverviewSend"));
        auto *result = w.findChild<QLabel *>(QStringLiteral("OverviewNoticeResult"));
        text->insert(QStringLiteral("休憩"));
        // Uses up the room's one notice in ten seconds, so the second click brings the refusal,
        // which is the sentence that carries the room's name.
        QTest::mouseClick(send, Qt::LeftButton);
        text->insert(QStringLiteral("もう一度"));
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY2(result->text().startsWith(QStringLiteral("%2会場 へは 10 秒に 1 回まで送れます。")), qPrintable(result->text()));
    }

    // At 1920x1080 with twenty rooms and at 1280x800 with eight, in the
    // whole window with its notice line and status line, nothing is cut.
    void nothingCutInTheWindow_data()
    {
        // Column names and types must match the QFETCH lines of the test, which look them up by
        // name at run time.
        QTest::addColumn<int>("rooms");
        QTest::addColumn<QSize>("size");
        QTest::newRow("20 rooms, 1920x1080") << 20 << QSize(1920, 1080);
        QTest::newRow("8 rooms, 1280x800") << 8 << QSize(1280, 800);
    }
    void nothingCutInTheWindow()
    {
        QFETCH(int, rooms);
        QFETCH(QSize, size);
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.resize(size);
        w.show();
        // Sizes are settled only when the window is really on screen, so it is waited for before
        // anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int i = 0; i < rooms; ++i) {
            const QString room = QStringLiteral("第%1会場（国際会議場）").arg(i + 1);
            // Wide values on purpose: every second room has a six-character clock, 100:00, and all
            // have a two-digit delay, a long name and a long presenter.
            RoomState s = stateOf(room, i % 2 ? QStringLiteral("100:00") : QStringLiteral("12:34"), Red, -12);
            s.current.presenter = QStringLiteral("長谷川 みどり子");
            w.model()->take(stateTopic(Conference, room), roomStateMessage(s), 0);
        }
        // Only when the tiles are all there does the grid have the layout that is to be measured.
        QTRY_COMPARE(w.grid()->count(), rooms);
        QVERIFY(w.grid()->geometry().bottom() < w.findChild<QLabel *>(QStringLiteral("OverviewStatus"))->geometry().top());
        for (int i = 0; i < rooms; ++i) {
            OverviewTile *t = w.grid()->tile(i);
            QVERIFY(w.grid()->rect().contains(t->geometry()));
            for (QLabel *l : t->findChildren<QLabel *>()) {
                const QFontMetrics m(l->font());
                // An empty label would pass the width check below whatever its size, so each one
                // must have text first.
                QVERIFY2(!l->text().isEmpty(), qPrintable(l->objectName()));
                QVERIFY2(m.horizontalAdvance(l->text()) <= l->width() && m.height() <= l->height(),
                         qPrintable(l->objectName() + QLatin1Char(' ') + l->text()));
            }
        }
    }

    // The window's grid in the browser view: the same rooms and texts,
    // pushed when a room changes and at most a few times a second.
    void browserViewFollowsTheWindow()
    {
        OverviewWindow w(settingsFor(*m_broker), OfficePassword.toUtf8());
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.link()->status().state == LinkState::Connected, 5000);
        Room a(*m_broker, QStringLiteral("A会場"));
        a.publish(stateOf(QStringLiteral("A会場"), QStringLiteral("02:00"), Green, 3));
        QTRY_COMPARE_WITH_TIMEOUT(w.grid()->count(), 1, 3000);
        // Port 0 is passed and the actual port read back from the service, so the test does not
        // depend on a fixed number being free.
        QVERIFY(w.setWebOn(true, 0));
        const quint16 port = w.webService()->port();
        QVERIFY(w.webAddresses().contains(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        // The web view was switched on by a call and not by a click, and the button has to follow
        // all the same.
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("OverviewWebButton"))->isChecked());

        // The constructor argument is the origin sent with the handshake. It is set to the
        // service's own address, as a browser would do for a page loaded from there.
        QWebSocket page(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QList<QJsonObject> grids;
        // Other kinds of message are passed over, so the size of grids counts the pushes of the
        // overview alone.
        connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value(QLatin1String("type")) == QLatin1String("overview"))
                grids.append(o);
        });
        page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/overview/live").arg(port)));
        // The first grid must come on connecting, without any room changing.
        QTRY_COMPARE_WITH_TIMEOUT(grids.size(), 1, 3000);
        // Looks at the newest grid on every call. It needs at least one, which the wait above has
        // made sure of.
        const auto firstRoom = [&] { return grids.last()[QLatin1String("rooms")][0].toObject(); };
        QCOMPARE(firstRoom()[QLatin1String("room")].toString(), QStringLiteral("A会場"));
        QCOMPARE(firstRoom()[QLatin1String("delay")].toString(), QStringLiteral("予定より 3 分遅れ"));
        QVERIFY(grids.last()[QLatin1String("status")].toString().startsWith(QStringLiteral("ブローカーに暗号化なしで接続中")));

        QElapsedTimer took;
        took.start();
        // Twenty changes at once, as from twenty rooms in the same tick.
        for (int s = 1; s <= 20; ++s) {
            // Clocks run from 02:01 to 02:20 with sequence numbers 1001 to 1020, well above the 1
            // of the message A published itself, so each counts as newer. The event loop does not
            // run between them.
            RoomState state = stateOf(QStringLiteral("A会場"), QStringLiteral("02:%1").arg(s, 2, 10, QLatin1Char('0')), Green, 3);
            state.seq = 1000 + s;
            w.model()->take(stateTopic(Conference, QStringLiteral("A会場")), roomStateMessage(state), 0);
        }
        // The page need not see every step, but the last one has to reach it within a second.
        QTRY_COMPARE_WITH_TIMEOUT(firstRoom()[QLatin1String("clock")].toString(), QStringLiteral("02:20"), 1000);
        QVERIFY(took.elapsed() < 1000);
        QTest::qWait(300);
        // At most four in all: the grid sent on connecting and up to three more for the twenty
        // changes, where one push per change would make twenty-one.
        QVERIFY2(grids.size() <= 4, qPrintable(QString::number(grids.size())));

        // Switching off must also end the page's open connection and leave no service behind.
        QVERIFY(w.setWebOn(false));
        QTRY_VERIFY(page.state() == QAbstractSocket::UnconnectedState);
        QVERIFY(!w.webService());
    }

    // A password the broker refuses stands in the window's status line,
    // which the window goes on showing; no box asks anything.
    void refusedPasswordInTheStatusLine()
    {
        OverviewWindow w(settingsFor(*m_broker), QByteArray("wrong"));
        w.show();
        auto *status = w.findChild<QLabel *>(QStringLiteral("OverviewStatus"));
        // The refusal comes back from the broker through the event loop, so the line is polled. It
        // must give the failure without repeating the password that was tried.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("ブローカーに接続できません")), 5000);
        QVERIFY2(!status->text().contains(QStringLiteral("wrong")), qPrintable(status->text()));
        QVERIFY(!QApplication::activeModalWidget());
        // A notice then is not promised for later: the link tries no more.
        w.model()->take(stateTopic(Conference, QStringLiteral("A会場")),
                        roomStateMessage(stateOf(QStringLiteral("A会場"), QStringLiteral("01:00"), Green)), 0);
        // The room was put into the model by hand, as this window gets nothing from the broker.
        // With a room to address, the refusal below cannot come from having no one to send to.
        QTRY_COMPARE(w.grid()->count(), 1);
        w.findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"))->setText(QStringLiteral("休憩です"));
        w.sendNotice();
        const QString result = w.findChild<QLabel *>(QStringLiteral("OverviewNoticeResult"))->text();
        QVERIFY2(result.contains(QStringLiteral("送れません")), qPrintable(result));
        // The text stays in the field, since nothing was sent.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("OverviewNoticeText"))->text(), QStringLiteral("休憩です"));
    }

    // A broker that accepts nothing and answers nothing, and a port where
    // nothing listens: the window's thread never stands still.
    void deadBrokerNeverStallsTheWindow()
    {
        m_broker->pause();
        // Held by a pointer, so that it can be destroyed while the event loop is being timed.
        auto stopped = std::make_unique<OverviewWindow>(settingsFor(*m_broker), OfficePassword.toUtf8());
        ConferenceSettings nowhere = settingsFor(*m_broker);
        // A port nobody listens on is a different failure from the paused broker, so the two
        // windows are timed together.
        nowhere.port = TestBroker::freePort();
        OverviewWindow dead(nowhere, OfficePassword.toUtf8());
        stopped->show();
        dead.show();
        // Closed too, in the middle of its tries, as from a timer's menu.
        qint64 closing = -1;
        // The callback gets the milliseconds run so far. The first call at 2000 or later closes
        // the paused window and notes how long that took; stopped is null from then on, so later
        // calls do nothing. The remaining half second shows whether closing leaves a stall behind.
        const qint64 gap = longestGapWhileRunning(2500, [&](qint64 at) {
            if (at >= 2000 && stopped) {
                QElapsedTimer t;
                t.start();
                QVERIFY(stopped->link()->status().state != LinkState::Connected);
                stopped.reset();
                closing = t.elapsed();
            }
        });
        // Comes before the checks, because a failed check leaves the function at once and
        // cleanup() would then have to take down a broker that is still paused.
        m_broker->resume();
        // closing is still -1 if the window was never closed, so the lower bound catches that
        // case. The upper one says that destroying the window must not wait for a connection
        // attempt to run out.
        QVERIFY2(closing >= 0 && closing < 150, qPrintable(QString::number(closing)));
        QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
        const QString status = dead.findChild<QLabel *>(QStringLiteral("OverviewStatus"))->text();
        QVERIFY2(status.startsWith(QStringLiteral("ブローカーに")), qPrintable(status));
    }

private:
    // Made in init() and dropped in cleanup(), so it is null between tests.
    std::unique_ptr<TestBroker> m_broker;
};

// Creates the QApplication that widgets need and runs the slots. The class is declared in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(TestOverviewWindow)
#include "tst_overviewwindow.moc"
