/*
 * Feeds an OverviewModel hand-made MQTT topics and payloads through take() and checks the tiles,
 * counters and signals that come out. Nothing here needs a broker or a running clock: the time of
 * each message is an argument, and age() tells the model how late it is, so a minute of silence
 * costs no waiting. The helpers below build matching topics and states, and roomsOf() reduces the
 * tiles to their names in shown order. Each test builds its own models, so no state passes from
 * one to the next.
 */
#include "conferencesettings.h"
#include "overviewmodel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString Conf = QStringLiteral("jsai2027");

QString topicOf(const QString &room)
{
    return stateTopic(Conf, room);
}

// Only signalsSayWhatChanged passes its own seq. Everywhere else it stays 1, so those tests also
// rely on the model taking a newer state whose seq has not grown.
QByteArray stateOf(const QString &room, const QString &clock = QStringLiteral("10:00"), BgrColour colour = Green,
                   quint64 seq = 1)
{
    RoomState s;
    s.room = room;
    s.clock = clock;
    s.colour = colour;
    s.run = RunState::Running;
    s.seq = seq;
    return roomStateMessage(s);
}

// Names in tile order, so comparing the list checks which rooms have a tile and where each one
// stands.
QStringList roomsOf(const OverviewModel &model)
{
    QStringList rooms;
    for (const RoomTile &t : model.tiles())
        rooms << t.room;
    return rooms;
}

} // namespace

class TestOverviewModel : public QObject
{
    Q_OBJECT

private slots:
    void orderByName_data();
    void orderByName();
    void updatesFindTheirRoomAfterTilesMoved();
    void stateWillAndReturn();
    void silentAgeing_data();
    void silentAgeing();
    void refusedPayloadsChangeOnlyTheirCount_data();
    void refusedPayloadsChangeOnlyTheirCount();
    void signalsSayWhatChanged();
    void floodOfInventedRoomsKeepsRealOnes();
    void realRoomEvictsNeverValidOnceFull();
    void attention_data();
    void attention();
};

void TestOverviewModel::orderByName_data()
{
    QTest::addColumn<QStringList>("arrival");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("letters") << QStringList{"C会場", "A会場", "B会場"} << QStringList{"A会場", "B会場", "C会場"};
    // A plain text comparison would put 第10会場 before 第2会場, because '1' sorts before '2'. The
    // digits have to be read as one number.
    QTest::newRow("numbers by value") << QStringList{"第10会場", "第2会場", "第1会場"}
                                      << QStringList{"第1会場", "第2会場", "第10会場"};
    QTest::newRow("room numbers") << QStringList{"Room 12", "Room 9", "Room 100"}
                                  << QStringList{"Room 9", "Room 12", "Room 100"};
    // Three messages but two rooms: the second "a会場" has to find the tile it already has, while
    // "A会場" must not be taken for it although only the letter's case differs.
    QTest::newRow("names collating alike stay apart") << QStringList{"a会場", "A会場", "a会場"}
                                                       << QStringList{"a会場", "A会場"};
}

void TestOverviewModel::orderByName()
{
    QFETCH(QStringList, arrival);
    QFETCH(QStringList, order);
    OverviewModel model(Conf);
    for (const QString &room : arrival)
        model.take(topicOf(room), stateOf(room), 0);
    QCOMPARE(roomsOf(model), order);
    // The order holds whatever came first.
    OverviewModel reversed(Conf);
    for (auto it = arrival.crbegin(); it != arrival.crend(); ++it)
        reversed.take(topicOf(*it), stateOf(*it), 0);
    QCOMPARE(roomsOf(reversed), order);
}

// Rooms heard before, then rooms that sort before them and a tile that
// goes: each room's next state still lands on its own tile.
void TestOverviewModel::updatesFindTheirRoomAfterTilesMoved()
{
    OverviewModel model(Conf);
    const QStringList first{"C会場", "E会場", "G会場"};
    // The second round finds its tiles already there, so the rooms are known at positions 0, 1 and
    // 2 before anything is put in between.
    for (int round = 0; round < 2; ++round) {
        for (const QString &room : first)
            model.take(topicOf(room), stateOf(room, "00:01"), round);
    }
    // These arrivals push the known tiles along: C会場 goes from 0 to 2, E会場 from 1 to 4 and G会場
    // from 2 to 6. A position remembered from before would now point at another room.
    for (const QString &room : QStringList{"A会場", "D会場", "B会場", "F会場"})
        model.take(topicOf(room), stateOf(room, "00:02"), 2);
    QCOMPARE(roomsOf(model), (QStringList{"A会場", "B会場", "C会場", "D会場", "E会場", "F会場", "G会場"}));
    const QStringList all = roomsOf(model);
    // Every room gets its own clock, 10:00 for A会場 up to 16:00 for G会場, so a state that lands on
    // the wrong tile shows up as a wrong time.
    for (int i = 0; i < all.size(); ++i)
        model.take(topicOf(all[i]), stateOf(all[i], QStringLiteral("%1:00").arg(10 + i)), 3);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(model.tiles().at(i).room, all[i]);
        QCOMPARE(model.tiles().at(i).state->clock, QStringLiteral("%1:00").arg(10 + i));
    }

    // Full of junk: a real room takes the first junk tile's place, and the
    // rooms after it move up by one.
    OverviewModel full(Conf);
    // The time of arrival is i, which makes j000 the one heard from longest ago. MaxRooms has to
    // be at least 202 for this part: j200 needs a tile, and the tile after it must be junk as
    // well.
    for (int i = 0; i < OverviewModel::MaxRooms; ++i)
        full.take(topicOf(QStringLiteral("j%1").arg(i, 3, 10, QLatin1Char('0'))), "not a state", i);
    for (int round = 0; round < 2; ++round)
        full.take(topicOf("j200"), "still not a state", 1000 + round);
    full.take(topicOf("Z会場"), stateOf("Z会場"), 2000);
    QVERIFY(!roomsOf(full).contains("j000"));
    full.take(topicOf("j200"), stateOf("j200", "01:23"), 3000);
    // With j000 gone from the front, j200 has moved from index 200 to 199.
    const int j200 = int(roomsOf(full).indexOf("j200"));
    QCOMPARE(full.tiles().at(j200).state->clock, QStringLiteral("01:23"));
    // The tile after it is j201, now at j200's old index 200. It must still have no state, or the
    // update went to the old position.
    QVERIFY(!full.tiles().at(j200 + 1).state);
}

void TestOverviewModel::stateWillAndReturn()
{
    OverviewModel model(Conf);
    model.take(topicOf("B会場"), stateOf("B会場", "12:34", Yellow), 1000);
    QCOMPARE(model.tiles().size(), 1);
    // This reference is read only until the next take(), which may change the list. The later
    // checks fetch the tile again.
    const RoomTile &tile = model.tiles().at(0);
    QCOMPARE(tile.connection, RoomTile::Connection::Live);
    QCOMPARE(tile.state->clock, QStringLiteral("12:34"));
    QCOMPARE(tile.state->colour, Yellow);
    QCOMPARE(tile.lastHeardMs, 1000);

    // The will is the message a broker sends out for a client whose connection broke. Here it
    // comes in like any other payload on the room's state topic, and it leaves the tile with a
    // state whose online is false.
    model.take(topicOf("B会場"), roomWillMessage("B会場"), 2000);
    QCOMPARE(model.tiles().at(0).connection, RoomTile::Connection::Offline);
    QVERIFY(!model.tiles().at(0).state->online);
    // Offline does not age into silent.
    model.age(2000 + 10 * OverviewModel::SilentAfterMs);
    QCOMPARE(model.tiles().at(0).connection, RoomTile::Connection::Offline);

    model.take(topicOf("B会場"), stateOf("B会場", "00:00"), 3000);
    QCOMPARE(model.tiles().at(0).connection, RoomTile::Connection::Live);
    QCOMPARE(model.tiles().at(0).state->clock, QStringLiteral("00:00"));
    // The will has to pass as a proper state too: none of the three messages may count as
    // rejected.
    QCOMPARE(model.rejectedPayloads(), 0u);
}

void TestOverviewModel::silentAgeing_data()
{
    QTest::addColumn<qint64>("quietMs");
    QTest::addColumn<int>("connection");
    QTest::addColumn<int>("seconds");
    QTest::newRow("just heard") << qint64(0) << int(RoomTile::Connection::Live) << 0;
    // The limit itself still counts as live; silence starts one millisecond later. Until then
    // silentSeconds stays 0, however long the room has been quiet.
    QTest::newRow("three heartbeats missed, within the margin")
        << qint64(OverviewModel::SilentAfterMs) << int(RoomTile::Connection::Live) << 0;
    // The 16 is written out and not worked out from SilentAfterMs, so a change of that constant
    // may need a new number here.
    QTest::newRow("just past") << qint64(OverviewModel::SilentAfterMs + 1) << int(RoomTile::Connection::Silent) << 16;
    // Whole seconds, rounded down: 60500 ms shows as 60, not 61.
    QTest::newRow("a minute") << qint64(60500) << int(RoomTile::Connection::Silent) << 60;
}

void TestOverviewModel::silentAgeing()
{
    QFETCH(qint64, quietMs);
    QFETCH(int, connection);
    QFETCH(int, seconds);
    // A start far from zero makes sure the silence is measured from when the room was last heard,
    // not from the bare value given to age().
    const qint64 start = 5'000'000;
    OverviewModel model(Conf);
    model.take(topicOf("A会場"), stateOf("A会場"), start);
    model.age(start + quietMs);
    QCOMPARE(int(model.tiles().at(0).connection), connection);
    QCOMPARE(model.tiles().at(0).silentSeconds, seconds);
    // Heard again: live at once.
    model.take(topicOf("A会場"), stateOf("A会場"), start + quietMs);
    // No age() comes between, so take() itself has to set the tile back to live and its seconds to
    // 0.
    QCOMPARE(model.tiles().at(0).connection, RoomTile::Connection::Live);
    QCOMPARE(model.tiles().at(0).silentSeconds, 0);
}

void TestOverviewModel::refusedPayloadsChangeOnlyTheirCount_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("roomCount"); // the B room's own count afterwards; -1: no room's
    QTest::newRow("malformed JSON") << topicOf("B会場") << QByteArray("{\"v\":1,") << 1;
    QTest::newRow("huge") << topicOf("B会場") << QByteArray(100000, '{') << 1;
    // The brackets balance, so there is no syntax error to stop at. The payload has to be refused
    // for its depth or because it is no state.
    QTest::newRow("deep nesting") << topicOf("B会場") << (QByteArray(3000, '[') + QByteArray(3000, ']')) << 1;
    // The payload is a valid state, but its room is not the one in the topic. Taking it would show
    // A会場's clock on B会場's tile, or change A会場 through B会場's topic.
    QTest::newRow("another room's state on this topic") << topicOf("B会場") << stateOf("A会場", "59:59") << 1;
    QTest::newRow("another conference") << stateTopic("other", "B会場") << stateOf("B会場") << -1;
    QTest::newRow("not a state topic") << noticeTopic(Conf, "B会場") << stateOf("B会場") << -1;
    // U+202E turns the direction in which the text after it is displayed, so the name could look
    // like another one. Topic and payload agree here; the name alone is the reason to refuse, and
    // no tile may appear for it.
    QTest::newRow("bidi override in the topic's room")
        << topicOf(QStringLiteral("B\u202E会場")) << stateOf(QStringLiteral("B\u202E会場")) << -1;
}

void TestOverviewModel::refusedPayloadsChangeOnlyTheirCount()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(int, roomCount);
    OverviewModel model(Conf);
    model.take(topicOf("A会場"), stateOf("A会場", "01:00"), 0);
    model.take(topicOf("B会場"), stateOf("B会場", "02:00"), 0);
    // A copy, so it still holds the old values when the model has changed.
    const QList<RoomTile> before = model.tiles();

    model.take(topic, payload, 500);
    QCOMPARE(model.rejectedPayloads(), 1u);
    QCOMPARE(roomsOf(model), (QStringList{"A会場", "B会場"}));
    QCOMPARE(model.tiles().at(0).state->clock, QStringLiteral("01:00"));
    QCOMPARE(model.tiles().at(0).rejected, 0);
    QCOMPARE(model.tiles().at(1).state->clock, QStringLiteral("02:00"));
    // B会場 was heard at 0 and the refused payload came at 500. The time must stay 0: a payload that
    // is not accepted is no sign of life from a known room.
    QCOMPARE(model.tiles().at(1).lastHeardMs, before.at(1).lastHeardMs);
    // For the rows with -1 the tile's own count stays 0, while the model's total has still gone up
    // by one.
    QCOMPARE(model.tiles().at(1).rejected, std::max(roomCount, 0));
}

void TestOverviewModel::signalsSayWhatChanged()
{
    OverviewModel model(Conf);
    QSignalSpy one(&model, &OverviewModel::tileChanged);
    QSignalSpy all(&model, &OverviewModel::tilesChanged);
    // Gives the tileChanged count, then the tilesChanged count, and clears both spies, so each
    // check sees only what happened since the one before.
    auto counts = [&] {
        const QList<int> c{int(one.count()), int(all.count())};
        one.clear();
        all.clear();
        return c;
    };

    model.take(topicOf("B会場"), stateOf("B会場", "00:01"), 0);
    QCOMPARE(counts(), (QList<int>{0, 1})); // a new tile
    model.take(topicOf("A会場"), stateOf("A会場", "00:01"), 0);
    QCOMPARE(counts(), (QList<int>{0, 1})); // B moved along

    model.take(topicOf("B会場"), stateOf("B会場", "00:02", Green, 2), 1000);
    QCOMPARE(counts(), (QList<int>{1, 0}));
    model.take(topicOf("B会場"), stateOf("B会場", "00:03", Green, 3), 1000);
    // Read from the spy directly, because counts() would clear the argument that the next line
    // needs. The call after that only empties the spies.
    QCOMPARE(one.count(), 1);
    QCOMPARE(one.at(0).at(0).toInt(), 1); // B is the second tile
    counts();

    // A heartbeat repeating the state moves nothing a view shows.
    model.take(topicOf("B会場"), stateOf("B会場", "00:03", Green, 4), 5000);
    QCOMPARE(counts(), (QList<int>{0, 0}));
    // No signal, yet the new state was stored: seq went from 3 to 4.
    QCOMPARE(model.tiles().at(1).state->seq, 4u);

    // The refused payload raises the tile's rejected count, and that alone is reason for a
    // tileChanged.
    model.take(topicOf("B会場"), "junk", 5000);
    QCOMPARE(counts(), (QList<int>{1, 0}));

    // Ageing: A goes silent (one signal), its seconds count on (one per
    // second that changes), nothing for a second that does not.
    model.age(OverviewModel::SilentAfterMs + 1);
    // A会場 was last heard at 0 and B会場 at 5000, so at this moment only A会場 is past the limit.
    QCOMPARE(counts(), (QList<int>{1, 0}));
    QCOMPARE(model.tiles().at(0).connection, RoomTile::Connection::Silent);
    model.age(OverviewModel::SilentAfterMs + 300);
    QCOMPARE(counts(), (QList<int>{0, 0}));
    // B会場 has now been quiet for SilentAfterMs + 1 and turns silent, just as A会場 did 5000 ms
    // earlier.
    model.age(OverviewModel::SilentAfterMs + 5001);
    QCOMPARE(counts(), (QList<int>{2, 0})); // A counts on, B too is silent now
}

void TestOverviewModel::floodOfInventedRoomsKeepsRealOnes()
{
    OverviewModel model(Conf);
    const QStringList real{"A会場", "B会場", "C会場"};
    for (const QString &room : real)
        model.take(topicOf(room), stateOf(room, "00:00"), 0);

    const int invented = 10000;
    for (int i = 0; i < invented; ++i) {
        // The name looks like HTML but has none of '/', '+' and '#', which mean something in an
        // MQTT topic, so it stays one level of the topic.
        const QString room = QStringLiteral("<img src=x onerror=alert(%1)>").arg(i);
        // Half of them valid states, half junk; every one twice.
        const QByteArray payload = i % 2 ? stateOf(room) : QByteArray(QByteArray::number(i) + "{[");
        model.take(topicOf(room), payload, 10);
        model.take(topicOf(room), payload, 20);
    }
    QCOMPARE(model.tiles().size(), OverviewModel::MaxRooms);
    // Each room without a tile counts once, though every one wrote twice, and it makes no
    // difference whether it never got in or had to leave again.
    QCOMPARE(model.roomsNotShown(), quint64(invented + real.size() - OverviewModel::MaxRooms));

    // The real rooms were last heard at 0, before all the invented ones. Having a valid state is
    // what kept their tiles, not being recent.
    for (const QString &room : real)
        model.take(topicOf(room), stateOf(room, "05:00", Red), 30);
    for (const QString &room : real) {
        const auto it = std::find_if(model.tiles().cbegin(), model.tiles().cend(),
                                     [&](const RoomTile &t) { return t.room == room; });
        QVERIFY2(it != model.tiles().cend(), qPrintable(room));
        QCOMPARE(it->state->clock, QStringLiteral("05:00"));
        QCOMPARE(it->state->colour, Red);
        QCOMPARE(it->connection, RoomTile::Connection::Live);
        QCOMPARE(it->rejected, 0);
    }
    // The tiles still follow the order of their names.
    const QStringList rooms = roomsOf(model);
    QStringList sorted = rooms;
    // Sorts with Japanese rules and digits read as numbers. The sort is stable, so names that
    // collate alike keep the order the model gave them and cannot fail the comparison.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    std::stable_sort(sorted.begin(), sorted.end(), collator);
    QCOMPARE(rooms, sorted);
}

void TestOverviewModel::realRoomEvictsNeverValidOnceFull()
{
    OverviewModel model(Conf);
    // Arrival time i again, so junk0 is the oldest and junk1 the next that would have to go.
    for (int i = 0; i < OverviewModel::MaxRooms; ++i)
        model.take(topicOf(QStringLiteral("junk%1").arg(i)), "not a state", i);
    QCOMPARE(model.tiles().size(), OverviewModel::MaxRooms);
    QVERIFY(!model.tiles().at(0).state);

    QSignalSpy all(&model, &OverviewModel::tilesChanged);
    // A junk room more cannot get in; a real room takes the place of the
    // junk heard from longest ago.
    model.take(topicOf("junk-late"), "still not a state", 1000);
    QCOMPARE(model.roomsNotShown(), 1u);
    model.take(topicOf("Z会場"), stateOf("Z会場"), 1000);
    // One tile leaves and another comes in, but views are told only once.
    QCOMPARE(all.count(), 1);
    QCOMPARE(model.tiles().size(), OverviewModel::MaxRooms);
    QCOMPARE(model.tiles().last().room, QStringLiteral("Z会場"));
    QVERIFY(!roomsOf(model).contains("junk0"));
    QVERIFY(roomsOf(model).contains("junk1"));

    // Once every tile has a state, a new room waits outside, counted once.
    OverviewModel full(Conf);
    for (int i = 0; i < OverviewModel::MaxRooms; ++i)
        full.take(topicOf(QStringLiteral("R%1").arg(i)), stateOf(QStringLiteral("R%1").arg(i)), 0);
    // No tile is without a state here, so there is none to give up. The second message from the
    // same room must not raise the count to 2.
    full.take(topicOf("Z会場"), stateOf("Z会場"), 1);
    full.take(topicOf("Z会場"), stateOf("Z会場", "00:01"), 2);
    QVERIFY(!roomsOf(full).contains("Z会場"));
    QCOMPARE(full.roomsNotShown(), 1u);
}

void TestOverviewModel::attention_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("ageAt");
    QTest::addColumn<bool>("wants");
    QTest::newRow("talk running") << stateOf("B会場", "03:00", Green) << qint64(0) << false;
    QTest::newRow("discussion") << stateOf("B会場", "01:00", Yellow) << qint64(0) << false;
    // The 02:00 here is less than the 03:00 of the green row, so the clock's value cannot be what
    // calls for attention.
    QTest::newRow("over its total") << stateOf("B会場", "02:00", Red) << qint64(0) << true;
    // The will is the first message ever heard from this room, so the tile starts out offline.
    QTest::newRow("offline") << roomWillMessage("B会場") << qint64(0) << true;
    QTest::newRow("silent") << stateOf("B会場") << qint64(OverviewModel::SilentAfterMs + 1) << true;
    // The junk still makes a tile, one with no state, and wantsAttention() has to cope with that.
    QTest::newRow("nothing readable yet") << QByteArray("junk") << qint64(0) << true;
}

void TestOverviewModel::attention()
{
    QFETCH(QByteArray, payload);
    QFETCH(qint64, ageAt);
    QFETCH(bool, wants);
    OverviewModel model(Conf);
    model.take(topicOf("B会場"), payload, 0);
    model.age(ageAt);
    QCOMPARE(model.tiles().at(0).wantsAttention(), wants);
}

// No application object is created. That is enough because the spies are called directly when a
// signal is emitted, without an event loop.
QTEST_APPLESS_MAIN(TestOverviewModel)
#include "tst_overviewmodel.moc"
