/*
 * Runs a RoomPublisher against a local broker and checks what a second client, standing in for the
 * overview, receives. A change in the ClockSource or the Session goes through the publisher and
 * its MqttLink to the broker, and from there into Subscriber::states; notices take the opposite
 * way. Broker, source, session and overview are made anew before each test, and startRoom() adds
 * the link and publisher where a test needs them. Messages arrive only while the event loop runs,
 * so the tests wait with QTRY macros, qWait() or a spy's wait().
 */
#include "broker.h"
#include "loopwatch.h"
#include "conferencesettings.h"
#include "mqttlink.h"
#include "roompublisher.h"
#include "session.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// QSignalSpy keeps signal arguments as QVariant, and noticesOncePerSerial reads them back with
// value<RoomNotice>(), so the type has to be known to the meta-type system.
Q_DECLARE_METATYPE(RoomNotice)

namespace {

const QString Conf = QStringLiteral("c1");
const QString Room = QStringLiteral("B会場");

// The port comes from the broker, which therefore has to be started before this is called. The
// password is not among these settings; startRoom() hands it over separately.
ConferenceSettings settingsFor(const TestBroker &broker, const QString &user)
{
    ConferenceSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    s.tls = false;
    s.plainAllowed = true;
    s.user = user;
    s.conference = Conf;
    s.room = Room;
    return s;
}

ClockFace faceAt(const QString &text, BgrColour colour = Green, RunState run = RunState::Running)
{
    ClockFace f;
    f.text = text;
    f.colour = colour;
    f.run = run;
    // The face test expects exactly these banner flags to arrive at the overview. The caption
    // below is not part of a room's state and must not cause a message.
    f.banners = {true, false, false};
    f.talkCaption = QStringLiteral("発表");
    return f;
}

Programme twoTalks()
{
    Programme p;
    p.session = QStringLiteral("B-2");
    p.plannedStart = QTime(10, 0);
    Talk a;
    a.code = QStringLiteral("B-2-01");
    a.title = QStringLiteral("最初の発表");
    a.speakers = {QStringLiteral("山田 花子")};
    a.talkMinutes = 10;
    a.discussionMinutes = 5;
    // A copy, so both talks have 10 + 5 minutes, and only code, title and speaker differ.
    Talk b = a;
    b.code = QStringLiteral("B-2-02");
    b.title = QStringLiteral("次の発表");
    b.speakers = {QStringLiteral("佐藤 一郎")};
    p.talks = {a, b};
    return p;
}

// Everything that arrives on the conference's topics, in order.
struct Subscriber
{
    explicit Subscriber(const TestBroker &broker)
    {
        LinkOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = broker.port();
        o.tls = false;
        o.user = QStringLiteral("overview");
        o.password = "overview-pw";
        o.clientId = QStringLiteral("test-overview");
        // The filter covers the states of all rooms in the conference; the handler below keeps
        // those of Room.
        o.subscriptions = {allStatesFilter(Conf)};
        link = std::make_unique<MqttLink>(o);
        QObject::connect(link.get(), &MqttLink::received, [this](const QString &topic, const QByteArray &payload) {
            // A payload that cannot be parsed goes in as an empty RoomState instead of being
            // dropped, so it shows up in the count and in last(). The lambda holds this, so a
            // Subscriber must stay where it was built.
            if (topic == stateTopic(Conf, Room))
                states.append(parseRoomState(payload).state.value_or(RoomState{}));
        });
        // Started only after the handler is connected, so no message can arrive before there is
        // something to take it.
        link->start();
    }
    bool connected() const { return link->status().state == LinkState::Connected; }

    std::unique_ptr<MqttLink> link;
    QList<RoomState> states;
};

} // namespace

class TestRoomPublisher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linkOptionsOfARoom();
    void behindMinutesRoundLikeThePaceLine_data();
    void behindMinutesRoundLikeThePaceLine();
    void faceChangesReachTheOverviewAndNothingElse();
    void sessionChangesReachTheOverview();
    void heartbeatWhenIdle();
    void leavingMarksTheRoomOffline();
    void noticesOncePerSerial();
    void hungBrokerNeverStallsTheClock();

private:
    // The publisher is handed plain pointers to the source, session and link held here. It belongs
    // to an owner inside each test, which is destroyed before cleanup() frees these.
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<ClockSource> m_source;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MqttLink> m_link;
    std::unique_ptr<Subscriber> m_overview;

    RoomPublisher *startRoom(QObject *parent);
};

void TestRoomPublisher::initTestCase()
{
    qRegisterMetaType<RoomNotice>();
}

void TestRoomPublisher::init()
{
    // Two accounts, because the room and the overview log in as different users.
    m_broker = std::make_unique<TestBroker>(
        QList<TestBroker::User>{{QStringLiteral("room-b"), QStringLiteral("room-pw")},
                                {QStringLiteral("overview"), QStringLiteral("overview-pw")}});
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    m_source = std::make_unique<ClockSource>();
    // The source has a face before any publisher exists, so the first state a room sends already
    // carries 00:00 and Ready.
    m_source->publish(faceAt(QStringLiteral("00:00"), Green, RunState::Ready));
    m_session = std::make_unique<Session>();
    m_overview = std::make_unique<Subscriber>(*m_broker);
    // With the overview connected first, the timeouts in the tests only have to cover the room's
    // own connection.
    QTRY_VERIFY_WITH_TIMEOUT(m_overview->connected(), 5000);
}

void TestRoomPublisher::cleanup()
{
    // Both clients go while the broker still runs, and the room's link goes before the session and
    // source.
    m_overview.reset();
    m_link.reset();
    m_session.reset();
    m_source.reset();
    m_broker.reset();
}

// The publisher belongs to the parent, which has to go before cleanup() resets m_link. A test that
// needs the room to leave early deletes the parent.
RoomPublisher *TestRoomPublisher::startRoom(QObject *parent)
{
    const ConferenceSettings settings = settingsFor(*m_broker, QStringLiteral("room-b"));
    m_link = std::make_unique<MqttLink>(RoomPublisher::linkOptionsFor(settings, "room-pw"));
    auto *publisher = new RoomPublisher(settings, m_source.get(), m_session.get(), m_link.get(), parent);
    // Last, so that nothing the link reports while connecting can come before the publisher
    // exists.
    m_link->start();
    return publisher;
}

void TestRoomPublisher::linkOptionsOfARoom()
{
    ConferenceSettings s = settingsFor(*m_broker, QStringLiteral("room-b"));
    const LinkOptions a = RoomPublisher::linkOptionsFor(s, "secret");
    const LinkOptions b = RoomPublisher::linkOptionsFor(s, "secret");
    QVERIFY(a.clientId.startsWith(QStringLiteral("tavrin-B会場-")));
    QVERIFY(a.clientId != b.clientId); // two laptops with one room's file do not throw each other out
    QCOMPARE(a.willTopic, stateTopic(Conf, Room));
    const StateParse will = parseRoomState(a.willPayload);
    // The will has to parse as a proper state, or the overview would refuse it just when the room
    // drops out.
    QVERIFY(will.state && !will.state->online);
    QCOMPARE(a.subscriptions, QStringList{noticeTopic(Conf, Room)});
    QCOMPARE(a.password, QByteArray("secret"));
    // The broker passes the will on to every subscriber of the topic, so the password must not
    // turn up in it.
    QVERIFY(!a.clientId.contains(QStringLiteral("secret")) && !a.willPayload.contains("secret"));
    QCOMPARE(a.host, s.host);
    QCOMPARE(a.port, s.port);
    QCOMPARE(a.user, s.user);
}

void TestRoomPublisher::behindMinutesRoundLikeThePaceLine_data()
{
    QTest::addColumn<int>("startOffsetSeconds"); // the first talk's start against 10:00
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("paceWord");
    // Half a minute counts as a full one, the same way for late and early: 29 s gives 0, 30 s
    // gives 1, 89 s still 1, 90 s gives 2, and 30 s early gives -1.
    QTest::newRow("29 s late is on plan") << 29 << 0 << "予定どおり";
    QTest::newRow("30 s late is a minute") << 30 << 1 << "1 分遅れ";
    QTest::newRow("89 s late") << 89 << 1 << "1 分遅れ";
    QTest::newRow("90 s late") << 90 << 2 << "2 分遅れ";
    QTest::newRow("30 s early") << -30 << -1 << "1 分早い";
    QTest::newRow("29 s early") << -29 << 0 << "予定どおり";
}

void TestRoomPublisher::behindMinutesRoundLikeThePaceLine()
{
    QFETCH(int, startOffsetSeconds);
    QFETCH(int, minutes);
    QFETCH(QString, paceWord);
    // The session's clock stands still at this time. An offset of 90 makes it 10:01:30 against a
    // plan of 10:00, which is 2 minutes behind. The lambda below refers to this variable, so it
    // has to outlive the session's use of it.
    const QDateTime start(QDate(2027, 3, 5), QTime(10, 0).addSecs(startOffsetSeconds));
    Session session;
    session.setClock([&] { return start; });
    session.load(twoTalks(), QString());
    ClockSource source;
    // No link at all: state() is put together from the session and source without a connection.
    RoomPublisher publisher(settingsFor(*m_broker, {}), &source, &session, nullptr);
    QVERIFY(!publisher.state().behindMinutes); // nothing started: not known
    QCOMPARE(publisher.state().current.code, QStringLiteral("B-2-01"));
    QCOMPARE(publisher.state().next.presenter, QStringLiteral("佐藤 一郎"));

    session.currentStarted();
    // The text in the window and the number sent to the overview have to agree, so both are
    // checked for the same start.
    QVERIFY(session.face().paceLine.contains(paceWord));
    // Compared as an optional, because 0 minutes means on plan while an empty value means not
    // known.
    QCOMPARE(publisher.state().behindMinutes, std::optional<int>(minutes));

    session.clear();
    QVERIFY(!publisher.state().behindMinutes);
    QVERIFY(publisher.state().current.isEmpty());
}

void TestRoomPublisher::faceChangesReachTheOverviewAndNothingElse()
{
    QObject owner;
    startRoom(&owner);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);
    QCOMPARE(m_overview->states.last().clock, QStringLiteral("00:00"));
    QCOMPARE(m_overview->states.last().run, RunState::Ready);

    QElapsedTimer sent;
    m_source->publish(faceAt(QStringLiteral("09:59"), Yellow));
    sent.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_overview->states.last().clock, QStringLiteral("09:59"), 2000);
    // Much sooner than a heartbeat would come, so the change itself must have caused the message.
    QVERIFY2(sent.elapsed() < 500, qPrintable(QString::number(sent.elapsed())));
    const RoomState got = m_overview->states.last();
    QCOMPARE(got.colour, Yellow);
    QCOMPARE(got.run, RunState::Running);
    QCOMPARE(got.banners, (BannerVisibility{true, false, false}));
    QCOMPARE(got.room, Room);
    // The comparison below holds only if no heartbeat falls into the one second of waiting, so
    // that wait has to stay well under HeartbeatMs.
    const qsizetype count = m_overview->states.size();

    // The window changed what the room's state does not carry (a caption):
    // nothing more goes out before the heartbeat.
    ClockFace captionOnly = faceAt(QStringLiteral("09:59"), Yellow);
    captionOnly.talkCaption = QStringLiteral("発表時間です");
    captionOnly.caption1 = QStringLiteral("Reset");
    m_source->publish(captionOnly);
    QTest::qWait(1000);
    QCOMPARE(m_overview->states.size(), count);

    m_source->publish(faceAt(QStringLiteral("10:00"), Red));
    QTRY_COMPARE_WITH_TIMEOUT(m_overview->states.last().clock, QStringLiteral("10:00"), 2000);
    QCOMPARE(m_overview->states.last().colour, Red);
    // Exactly one more than the state before: the face that differed only in its captions used up
    // no seq.
    QCOMPARE(m_overview->states.last().seq, got.seq + 1);
}

void TestRoomPublisher::sessionChangesReachTheOverview()
{
    QObject owner;
    startRoom(&owner);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);
    QVERIFY(m_overview->states.last().current.isEmpty());

    m_session->load(twoTalks(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_overview->states.last().current.code, QStringLiteral("B-2-01"), 2000);
    QCOMPARE(m_overview->states.last().current.presenter, QStringLiteral("山田 花子"));
    QCOMPARE(m_overview->states.last().next.code, QStringLiteral("B-2-02"));

    // The index counts from 0, so this is the second and last talk, and nothing comes next.
    m_session->setCurrent(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_overview->states.last().current.code, QStringLiteral("B-2-02"), 2000);
    QVERIFY(m_overview->states.last().next.isEmpty());
}

void TestRoomPublisher::heartbeatWhenIdle()
{
    QObject owner;
    startRoom(&owner);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);
    const qsizetype first = m_overview->states.size();
    const RoomState before = m_overview->states.last();
    QElapsedTimer idle;
    idle.start();
    QTRY_VERIFY_WITH_TIMEOUT(m_overview->states.size() > first, RoomPublisher::HeartbeatMs + 2000);
    // The lower bound shows that the room really was idle until the heartbeat. It allows 1000 ms
    // because the timer here starts a little after the last state was sent.
    QVERIFY2(idle.elapsed() > RoomPublisher::HeartbeatMs - 1000, qPrintable(QString::number(idle.elapsed())));
    // Equal although seq and sentAtMs differ, as the next two lines show: the comparison leaves
    // both out, so a repeated state counts as unchanged.
    QVERIFY(m_overview->states.last() == before);
    QCOMPARE(m_overview->states.last().seq, before.seq + 1);
    QVERIFY(m_overview->states.last().sentAtMs > before.sentAtMs);
}

void TestRoomPublisher::leavingMarksTheRoomOffline()
{
    // On the heap, so that the test can delete it halfway.
    auto *owner = new QObject;
    startRoom(owner);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);
    QVERIFY(m_overview->states.last().online);
    delete owner; // the publisher goes; its link stays up
    // The broker sends a will only when a connection breaks, and this one stays up. The offline
    // state has to come from the publisher itself as it goes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.last().online, 2000);
    QCOMPARE(m_overview->states.last().room, Room);
}

void TestRoomPublisher::noticesOncePerSerial()
{
    QObject owner;
    RoomPublisher *publisher = startRoom(&owner);
    QSignalSpy notices(publisher, &RoomPublisher::noticeReceived);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->status().state == LinkState::Connected, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);

    const QString topic = noticeTopic(Conf, Room);
    auto send = [&](quint64 serial, const QString &text) {
        m_overview->link->publish(topic, roomNoticeMessage({text, QStringLiteral("本部"), serial, 0}), false);
    };
    // The subscription is made on connect; a first notice until it is there.
    QElapsedTimer waited;
    waited.start();
    // Several copies may go out before one is answered. All carry serial 1, so only one signal is
    // expected however many arrive.
    while (notices.isEmpty() && waited.elapsed() < 5000) {
        send(1, QStringLiteral("休憩を短く"));
        notices.wait(300);
    }
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).value<RoomNotice>().text, QStringLiteral("休憩を短く"));

    // One at a time: the link sends only the newest of a topic's payloads
    // still waiting.
    send(1, QStringLiteral("休憩を短く"));
    QTest::qWait(200);
    // Cut off in the middle, and the next one is twice the allowed size. Neither may raise a
    // signal or keep the notice with serial 2 from getting through.
    m_overview->link->publish(topic, "{\"v\":1,\"text\":", false);
    QTest::qWait(200);
    m_overview->link->publish(topic, QByteArray(MaxNoticePayloadBytes * 2, 'x'), false);
    QTest::qWait(200);
    send(2, QStringLiteral("<b>会場を移動</b>"));
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, 2000);
    // Leaves time for a late third signal, which the QTRY above would not notice.
    QTest::qWait(300);
    QCOMPARE(notices.size(), 2);
    const RoomNotice second = notices.at(1).at(0).value<RoomNotice>();
    // The markup arrives character for character, as plain text.
    QCOMPARE(second.text, QStringLiteral("<b>会場を移動</b>"));
    QCOMPARE(second.serial, 2u);
    QCOMPARE(second.from, QStringLiteral("本部"));
}

void TestRoomPublisher::hungBrokerNeverStallsTheClock()
{
    QObject owner;
    startRoom(&owner);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overview->states.isEmpty(), 5000);
    m_broker->pause();
    // Ten faces a second, each one a state to send, while the broker
    // answers nothing.
    int shown = 0;
    const qint64 gap = longestGapWhileRunning(2000, [&](qint64 ms) {
        const int tenth = int(ms / 100);
        // The callback may run many times within one tenth of a second; only the first run in each
        // publishes a face. At 1950 ms, for example, tenth is 19 and the face reads 00:19.
        if (tenth == shown)
            return;
        shown = tenth;
        m_source->publish(faceAt(QStringLiteral("%1:%2").arg(tenth / 60, 2, 10, QLatin1Char('0')).arg(tenth % 60, 2, 10, QLatin1Char('0'))));
    });
    // Before the checks, because a failing QVERIFY2 returns at once and would leave cleanup() with
    // a paused broker.
    m_broker->resume();
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    // Shows that faces were still published close to the end of the two seconds. Without it, a
    // small gap would say little about the load.
    QVERIFY(shown >= 19);
    // Once the broker answers again, the newest state gets through.
    QTRY_COMPARE_WITH_TIMEOUT(m_overview->states.last().clock, m_source->face().text, 15000);
}

// Unlike a test of plain calls, this one needs an application object: the links, timers and waits
// depend on its event loop.
QTEST_MAIN(TestRoomPublisher)
#include "tst_roompublisher.moc"
