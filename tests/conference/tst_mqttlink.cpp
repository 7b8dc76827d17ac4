#include "broker.h"
#include "japanesecheck.h"
#include "language.h"
#include "loopwatch.h"
#include "mqttlink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <memory>

#include <csignal>

Q_DECLARE_METATYPE(LinkState)

namespace {

const QString Password = QStringLiteral("s3cret-pw");

LinkOptions optionsFor(const TestBroker &broker, const QString &user = QStringLiteral("room"),
                       const QString &password = Password)
{
    LinkOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = broker.port();
    o.tls = false;
    o.user = user;
    o.password = password.toUtf8();
    o.clientId = QStringLiteral("tst-%1-%2").arg(user).arg(quintptr(&o), 0, 16);
    o.keepaliveSeconds = 5;
    o.connectTimeoutMs = 3000;
    o.firstRetryMs = 200;
    o.maxRetryMs = 1000;
    return o;
}

// Everything a link said, in order, taken as it comes.
struct Watch
{
    explicit Watch(MqttLink &link)
    {
        QObject::connect(&link, &MqttLink::statusChanged, [this](const LinkStatus &s) { statuses << s; });
        QObject::connect(&link, &MqttLink::received, [this](const QString &t, const QByteArray &p) {
            messages << qMakePair(t, p);
        });
        QObject::connect(&link, &MqttLink::refused, [this](const QString &t, const QString &why) {
            refusals << qMakePair(t, why);
        });
    }
    int count(LinkState state) const
    {
        return int(std::count_if(statuses.begin(), statuses.end(), [&](const LinkStatus &s) { return s.state == state; }));
    }
    QList<QByteArray> payloadsOf(const QString &topic) const
    {
        QList<QByteArray> out;
        for (const auto &m : messages)
            if (m.first == topic)
                out << m.second;
        return out;
    }
    QList<LinkStatus> statuses;
    QList<QPair<QString, QByteArray>> messages;
    QList<QPair<QString, QString>> refusals;
};

std::unique_ptr<TestBroker> startedBroker(const QString &acl = {}, bool tls = false)
{
    auto b = std::make_unique<TestBroker>(QList<TestBroker::User>{{"room", Password}, {"office", "office-pw"}}, acl, tls);
    if (!b->ok() || !b->start())
        qWarning("broker did not start: %s", qPrintable(b->log()));
    return b;
}

} // namespace

class TestMqttLink : public QObject
{
    Q_OBJECT

private slots:
    // As a program started from the desktop has it, whatever started the test.
    void initTestCase() { ::signal(SIGPIPE, SIG_DFL); }
    void cleanup() { setInterfaceLanguage(Language::Japanese); } // after a failed check too
    void retainedPublicationReachesLaterSubscriber();
    void onlyNewestWaitingPayloadGoesOut();
    void killedBrokerComesBackWithSubscriptions();
    void brokerGoneWhileWritingOverTls();
    void pausedBrokerNoticedWhileLoopStaysStill();
    void unansweredTryGivenUp_data();
    void unansweredTryGivenUp();
    void deadPortRetriesWithGrowingDelays();
    void wrongPasswordRefusedOnce();
    void certificateChecked_data();
    void certificateChecked();
    void aclRefusalsReported();
    void lastWill();
    void floodIsBoundedAndCounted();
    void gatheredMessagesComeTogether_data();
    void gatheredMessagesComeTogether();
    void hangingNameLookUpNeverHoldsTheCaller();
    void certificateForAnotherNameRefused_data();
    void certificateForAnotherNameRefused();
    void destroyedMidTryReturnsQuickly_data();
    void destroyedMidTryReturnsQuickly();
    void wordedInTheLanguageShown_data();
    void wordedInTheLanguageShown();
    void aclRefusalInEnglish();
};

void TestMqttLink::retainedPublicationReachesLaterSubscriber()
{
    auto broker = startedBroker();
    MqttLink room(optionsFor(*broker));
    Watch roomWatch(room);
    room.start();
    room.publish("tavrin/c/B/state", R"({"clock":"12:00"})", true);
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);
    QVERIFY(room.status().detail.isEmpty());

    LinkOptions o = optionsFor(*broker, "office", "office-pw");
    o.subscriptions = {"tavrin/c/+/state"};
    MqttLink office(o);
    Watch officeWatch(office);
    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("tavrin/c/B/state"), QList<QByteArray>{R"({"clock":"12:00"})"}, 5000);
    QCOMPARE(roomWatch.statuses.first().state, LinkState::Connecting);
    QVERIFY(roomWatch.refusals.isEmpty() && officeWatch.refusals.isEmpty());
    QCOMPARE(room.refusedPublications(), 0u);
}

void TestMqttLink::onlyNewestWaitingPayloadGoesOut()
{
    auto broker = startedBroker();
    LinkOptions o = optionsFor(*broker, "office", "office-pw");
    o.subscriptions = {"t/#"};
    MqttLink office(o);
    Watch officeWatch(office);
    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(office.status().state, LinkState::Connected, 5000);
    QTest::qWait(200); // the subscription's SUBACK

    MqttLink room(optionsFor(*broker));
    for (const char *p : {"1", "2", "3"})
        room.publish("t/state", p, false);
    room.publish("t/other", "x", false);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("t/other").size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("t/state"), QList<QByteArray>{"3"}, 2000);

    // While connected, payloads handed over quickly still end with the newest.
    for (int i = 0; i < 200; ++i)
        room.publish("t/state", QByteArray::number(i), false);
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("t/state").last(), QByteArray("199"), 3000);
    QTest::qWait(300);
    QCOMPARE(officeWatch.payloadsOf("t/state").last(), QByteArray("199"));
}

void TestMqttLink::killedBrokerComesBackWithSubscriptions()
{
    auto broker = startedBroker();
    LinkOptions o = optionsFor(*broker);
    o.subscriptions = {"tavrin/c/B/notice"};
    MqttLink room(o);
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);

    broker->kill();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Waiting, 3000);
    QVERIFY2(room.status().detail.contains("127.0.0.1:" + QString::number(broker->port())),
             qPrintable(room.status().detail));
    QVERIFY(room.status().nextTryInMs > 0);
    room.publish("tavrin/c/B/state", "during the outage", true);
    room.publish("tavrin/c/B/state", "newest", true);

    QVERIFY(broker->start());
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);

    LinkOptions oo = optionsFor(*broker, "office", "office-pw");
    oo.subscriptions = {"tavrin/c/B/state"};
    MqttLink office(oo);
    Watch officeWatch(office);
    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("tavrin/c/B/state"), QList<QByteArray>{"newest"}, 5000);
    office.publish("tavrin/c/B/notice", "お昼休みを 10 分短くします", false);
    QTRY_COMPARE_WITH_TIMEOUT(watch.payloadsOf("tavrin/c/B/notice").size(), 1, 5000);
    QCOMPARE(watch.payloadsOf("tavrin/c/B/notice").first(), QString("お昼休みを 10 分短くします").toUtf8());
}

// Writing on a TLS connection whose peer is gone raises SIGPIPE in the
// thread that writes, which would end the whole program: the link's thread
// holds it blocked (the write then fails with EPIPE, a lost connection).
void TestMqttLink::brokerGoneWhileWritingOverTls()
{
    auto threadsBlockingSigpipe = [] {
        int count = 0;
        const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile status("/proc/self/task/" + task + "/status");
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            const int at = text.indexOf("SigBlk:");
            const quint64 blocked = text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().toULongLong(nullptr, 16);
            count += (blocked >> (SIGPIPE - 1)) & 1;
        }
        return count;
    };
    QCOMPARE(threadsBlockingSigpipe(), 0);

    auto broker = startedBroker({}, true);
    LinkOptions o = optionsFor(*broker);
    o.tls = true;
    o.caFile = broker->caFile();
    MqttLink room(o);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);
    QCOMPARE(threadsBlockingSigpipe(), 1);

    const QByteArray big(60000, 's');
    for (int i = 0; i < 50; ++i)
        room.publish("tavrin/c/B/state" + QString::number(i), big, true);
    broker->kill();
    for (int i = 0; i < 50; ++i) {
        room.publish("tavrin/c/B/state" + QString::number(i + 50), big, true);
        QTest::qWait(2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Waiting, 3000);
}

void TestMqttLink::pausedBrokerNoticedWhileLoopStaysStill()
{
    auto broker = startedBroker();
    LinkOptions o = optionsFor(*broker);
    o.keepaliveSeconds = 1; // the library's least is 5 s
    MqttLink room(o);
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);

    broker->pause();
    qint64 noticedAt = -1;
    // The room goes on publishing every beat, as a running clock does.
    const qint64 gap = longestGapWhileRunning(14000, [&](qint64 now) {
        room.publish("tavrin/c/B/state", QByteArray::number(now), true);
        if (noticedAt < 0 && room.status().state == LinkState::Waiting)
            noticedAt = now;
    });
    // A ping after 5 s without a word from the broker, 5 s for its answer,
    // counted by the library in whole seconds.
    QVERIFY2(noticedAt > 0 && noticedAt < 14000,
             qPrintable(QString::number(noticedAt)));
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    const auto waiting = std::find_if(watch.statuses.begin(), watch.statuses.end(),
                                      [](const LinkStatus &s) { return s.state == LinkState::Waiting; });
    QVERIFY(waiting->detail.startsWith(QStringLiteral("本部のサーバー 127.0.0.1:%1 との接続が切れました（サーバーの応答が途絶えました）。").arg(broker->port())));

    broker->resume();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 8000);
}

void TestMqttLink::unansweredTryGivenUp_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("no CONNACK") << false;
    QTest::newRow("no answer to the TLS handshake") << true;
}

void TestMqttLink::unansweredTryGivenUp()
{
    QFETCH(bool, tls);
    auto broker = startedBroker({}, tls);
    broker->pause(); // its port still takes the connection, nothing more
    LinkOptions o = optionsFor(*broker);
    o.tls = tls;
    o.caFile = broker->caFile();
    o.connectTimeoutMs = 1000;
    MqttLink room(o);
    Watch watch(room);
    room.start();
    qint64 waitingAt = -1;
    const qint64 gap = longestGapWhileRunning(2500, [&](qint64 now) {
        if (waitingAt < 0 && room.status().state == LinkState::Waiting)
            waitingAt = now;
    });
    broker->resume();
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    QVERIFY2(waitingAt >= 1000 && waitingAt < 2200, qPrintable(QString::number(waitingAt)));
    QCOMPARE(watch.statuses.value(1).detail,
             QStringLiteral("本部のサーバー 127.0.0.1:%1 に接続できません（サーバーが応答しません）。1 秒後にもう一度試みます。")
                 .arg(broker->port()));
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 3000);
}

void TestMqttLink::deadPortRetriesWithGrowingDelays()
{
    LinkOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = TestBroker::freePort();
    o.tls = false;
    o.firstRetryMs = 100;
    o.maxRetryMs = 400;
    MqttLink room(o);
    Watch watch(room);
    room.start();
    const qint64 gap = longestGapWhileRunning(2000, [&](qint64) { room.publish("t", "x", true); });
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));

    QList<int> delays;
    for (const LinkStatus &s : watch.statuses)
        if (s.state == LinkState::Waiting)
            delays << s.nextTryInMs;
    QVERIFY2(delays.size() >= 4, qPrintable(QString::number(delays.size())));
    // 100, 200, 400, 400... each with a little jitter.
    QVERIFY(delays[0] >= 100 && delays[0] <= 110);
    QVERIFY(delays[1] >= 200 && delays[1] <= 220);
    QVERIFY(delays[2] >= 400 && delays[2] <= 440);
    QVERIFY(delays[3] >= 400 && delays[3] <= 440);
    const LinkStatus waiting = *std::find_if(watch.statuses.begin(), watch.statuses.end(),
                                             [](const LinkStatus &s) { return s.state == LinkState::Waiting; });
    QCOMPARE(waiting.detail, QStringLiteral("本部のサーバー 127.0.0.1:%1 に接続できません（接続を拒否されました）。1 秒後にもう一度試みます。")
                                 .arg(o.port));
}

void TestMqttLink::wrongPasswordRefusedOnce()
{
    auto broker = startedBroker();
    MqttLink room(optionsFor(*broker, "room", "not-the-password"));
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Refused, 5000);
    QCOMPARE(room.status().detail, QStringLiteral("ユーザー名かパスワードが違うため、本部のサーバーに断られました。"));
    QTest::qWait(1500); // many retry delays of this link
    QCOMPARE(watch.count(LinkState::Refused), 1);
    QCOMPARE(watch.count(LinkState::Connecting), 1);
    QCOMPARE(broker->log().count("not authorised"), 1);
    for (const LinkStatus &s : watch.statuses)
        QVERIFY(!s.detail.contains("not-the-password"));

    // start() again is a new try.
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(watch.count(LinkState::Refused), 2, 5000);
    QCOMPARE(broker->log().count("not authorised"), 2);
}

void TestMqttLink::certificateChecked_data()
{
    QTest::addColumn<QString>("ca"); // which CA file the room was given
    QTest::addColumn<QString>("host");
    QTest::addColumn<LinkState>("expected");
    QTest::addColumn<QString>("detail"); // %1: the CA file
    QTest::newRow("the broker's CA connects") << "broker" << "127.0.0.1" << LinkState::Connected << "";
    QTest::newRow("the broker's CA by the name in the certificate") << "broker" << "localhost" << LinkState::Connected << "";
    QTest::newRow("an unrelated CA is refused")
        << "other" << "127.0.0.1" << LinkState::TlsFailed << "本部のサーバーの証明書を確かめられませんでした（CA ファイル %1）。";
    QTest::newRow("the system's CAs do not know the broker's")
        << "" << "127.0.0.1" << LinkState::TlsFailed << "本部のサーバーの証明書を確かめられませんでした（システムの証明書）。";
    QTest::newRow("a CA file that is not there")
        << "missing" << "127.0.0.1" << LinkState::TlsFailed << "暗号化の準備ができませんでした（CA ファイル %1 を読めません）。";
    QTest::newRow("a CA file that holds no certificate")
        << "garbage" << "127.0.0.1" << LinkState::TlsFailed
        << "暗号化の準備ができませんでした（CA ファイル %1 が証明書として読めません）。";
}

void TestMqttLink::certificateChecked()
{
    QFETCH(QString, ca);
    QFETCH(QString, host);
    QFETCH(LinkState, expected);
    QFETCH(QString, detail);
    auto broker = startedBroker({}, true);
    LinkOptions o = optionsFor(*broker);
    o.tls = true;
    o.host = host;
    if (ca == "broker")
        o.caFile = broker->caFile();
    else if (ca == "other")
        o.caFile = broker->otherCaFile();
    else if (!ca.isEmpty())
        o.caFile = broker->folder() + "/" + ca + ".crt";
    if (ca == "garbage") {
        QFile file(o.caFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
    }
    MqttLink room(o);
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, expected, 5000);
    QCOMPARE(room.status().detail, detail.contains(QLatin1String("%1")) ? detail.arg(o.caFile) : detail);
    if (expected == LinkState::TlsFailed) {
        QTest::qWait(800); // many retry delays
        QCOMPARE(watch.count(LinkState::Connecting), 1);
        QCOMPARE(watch.count(LinkState::TlsFailed), 1);
    }
}

void TestMqttLink::aclRefusalsReported()
{
    auto broker = startedBroker("user room\ntopic write tavrin/c/B/state\ntopic read tavrin/c/B/notice\n"
                                "user office\ntopic read tavrin/c/+/state\n");
    LinkOptions o = optionsFor(*broker);
    // The library refuses a filter that is not valid before the broker sees it.
    o.subscriptions = {"tavrin/c/B/notice", "tavrin/#/notice"};
    MqttLink room(o);
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);
    room.publish("tavrin/c/B/state", "mine", true);
    room.publish("tavrin/c/A/state", "another room's", true);
    room.publish("tavrin/c/+/state", "not a topic to publish on", true);
    QTRY_COMPARE_WITH_TIMEOUT(room.refusedPublications(), 2u, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(watch.refusals.size(), 3, 3000);

    QStringList refused;
    for (const auto &r : watch.refusals) {
        refused << r.first;
        QVERIFY2(r.second.contains(r.first), qPrintable(r.second));
    }
    refused.sort();
    QCOMPARE(refused, (QStringList{"tavrin/#/notice", "tavrin/c/+/state", "tavrin/c/A/state"}));
    QVERIFY(watch.refusals.contains(qMakePair(QStringLiteral("tavrin/c/+/state"),
                                              QStringLiteral("tavrin/c/+/state に送れません（トピック名が正しくありません）。"))));
    QVERIFY(watch.refusals.contains(qMakePair(QStringLiteral("tavrin/c/A/state"),
                                              QStringLiteral("本部のサーバーが tavrin/c/A/state への送信を断りました（権限がありません）。"))));
    QCOMPARE(room.status().state, LinkState::Connected);

    LinkOptions oo = optionsFor(*broker, "office", "office-pw");
    oo.subscriptions = {"tavrin/c/+/state"};
    MqttLink office(oo);
    Watch officeWatch(office);
    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(officeWatch.payloadsOf("tavrin/c/B/state"), QList<QByteArray>{"mine"}, 5000);
    QVERIFY(officeWatch.payloadsOf("tavrin/c/A/state").isEmpty());
}

void TestMqttLink::lastWill()
{
    auto broker = startedBroker();
    LinkOptions oo = optionsFor(*broker, "office", "office-pw");
    oo.subscriptions = {"will/#"};
    MqttLink office(oo);
    Watch watch(office);
    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(office.status().state, LinkState::Connected, 5000);

    // A process that dies leaves its will behind...
    QProcess helper;
    helper.start(LINK_HELPER, {QString::number(broker->port()), "room", Password, "will/killed", "offline"});
    QVERIFY(helper.waitForReadyRead(5000));
    QCOMPARE(helper.readAll(), QByteArray("connected\n"));
    helper.kill();
    QTRY_COMPARE_WITH_TIMEOUT(watch.payloadsOf("will/killed"), QList<QByteArray>{"offline"}, 3000);

    // ...one that leaves with stop() does not, and stop() is quick.
    LinkOptions o = optionsFor(*broker);
    o.willTopic = "will/stopped";
    o.willPayload = "offline";
    MqttLink room(o);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);
    QElapsedTimer clock;
    clock.start();
    room.stop();
    // Within 100 ms, and a margin for a loaded machine.
    QVERIFY2(clock.elapsed() < 150, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(room.status().state, LinkState::Off);
    QTest::qWait(1000);
    QVERIFY(watch.payloadsOf("will/stopped").isEmpty());

    // The last word before stop() goes out even while the one before it
    // waits for its acknowledgement (the broker paused, it never comes).
    MqttLink leaving(optionsFor(*broker));
    leaving.start();
    QTRY_COMPARE_WITH_TIMEOUT(leaving.status().state, LinkState::Connected, 5000);
    broker->pause();
    leaving.publish("will/state", "running", true);
    QTest::qWait(100);
    leaving.publish("will/state", "left", true);
    QTest::qWait(100);
    leaving.stop();
    broker->resume();
    // (The two may reach the office at once, and its link hands on the newer.)
    QTRY_VERIFY_WITH_TIMEOUT(!watch.payloadsOf("will/state").isEmpty(), 3000);
    QTest::qWait(300);
    QCOMPARE(watch.payloadsOf("will/state").last(), QByteArray("left"));
    QVERIFY(broker->log().contains("disconnected"));
}

void TestMqttLink::floodIsBoundedAndCounted()
{
    auto broker = startedBroker();
    LinkOptions oo = optionsFor(*broker, "office", "office-pw");
    oo.subscriptions = {"flood/#"};
    MqttLink office(oo);
    int received = 0;
    // A burst: what one queued call hands over, before the loop runs again.
    int largestBurst = 0, burst = 0;
    int handlerMicroseconds = 0; // what the overview's handler may cost
    connect(&office, &MqttLink::received, [&](const QString &, const QByteArray &) {
        ++received;
        QElapsedTimer cost;
        cost.start();
        while (cost.nsecsElapsed() < handlerMicroseconds * 1000)
            ;
        if (burst++ == 0)
            QTimer::singleShot(0, [&] {
                largestBurst = std::max(largestBurst, burst);
                burst = 0;
            });
    });
    office.start();
    MqttLink flooder(optionsFor(*broker));
    flooder.start();
    QTRY_VERIFY_WITH_TIMEOUT(office.status().state == LinkState::Connected && flooder.status().state == LinkState::Connected, 5000);
    QTest::qWait(200);

    const int topics = 10000;
    // While the caller's loop runs, a flood reaches it in bounded takes
    // (handed to the flooding link before the watch, so that the watch
    // measures the receiving side).
    for (int i = 0; i < topics; ++i)
        flooder.publish("flood/a/room" + QString::number(i), "{}", false);
    const qint64 gap = longestGapWhileRunning(3000);
    QVERIFY2(gap < 250, qPrintable(QString::number(gap)));
    // On a loaded machine the broker may still be delivering the tail.
    QTRY_COMPARE_WITH_TIMEOUT(received + int(office.droppedMessages()), topics, 15000);

    // While the caller's thread is busy (a slow paint), what waits for it is
    // bounded: the rest is dropped and counted. So is a message too large.
    received = 0;
    const quint64 droppedBefore = office.droppedMessages();
    flooder.publish("flood/large", QByteArray(MqttLink::MaxReceivedBytes + 1, 'x'), false);
    for (int i = 0; i < topics; ++i)
        flooder.publish("flood/b/room" + QString::number(i), "{}", false);
    QThread::msleep(2500);
    // A slow handler (0.1 ms a message) of what waited: the loop still turns.
    handlerMicroseconds = 100;
    const qint64 drainGap = longestGapWhileRunning(1000);
    QVERIFY2(drainGap < 100, qPrintable(QString::number(drainGap)));
    handlerMicroseconds = 0;
    QTRY_COMPARE_WITH_TIMEOUT(received + int(office.droppedMessages() - droppedBefore), topics + 1, 15000);
    largestBurst = std::max(largestBurst, burst);
    QVERIFY2(largestBurst <= MqttLink::MaxPendingTopics, qPrintable(QString::number(largestBurst)));
    // What came while the caller was busy beyond the bound was dropped (the
    // whole flood, when it arrived within the wait), and the large one.
    QVERIFY(office.droppedMessages() - droppedBefore >= 1);
}

// A reader that gathers its messages is handed them in a few batches, none
// held back much longer than it asked; one that does not, each at once.
void TestMqttLink::gatheredMessagesComeTogether_data()
{
    QTest::addColumn<int>("gatherMs");
    QTest::newRow("gathered for 60 ms") << 60;
    QTest::newRow("each at once") << 0;
}

void TestMqttLink::gatheredMessagesComeTogether()
{
    QFETCH(int, gatherMs);
    auto broker = startedBroker();
    LinkOptions oo = optionsFor(*broker, "office", "office-pw");
    oo.subscriptions = {"gather/#"};
    oo.gatherMs = gatherMs;
    MqttLink office(oo);
    MqttLink room(optionsFor(*broker));
    office.start();
    room.start();
    QTRY_VERIFY_WITH_TIMEOUT(office.status().state == LinkState::Connected && room.status().state == LinkState::Connected, 5000);
    QTest::qWait(200);

    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    qint64 latest = 0;
    connect(&office, &MqttLink::received, [&](const QString &, const QByteArray &payload) {
        arrivals << clock.elapsed();
        latest = std::max(latest, clock.elapsed() - payload.toLongLong());
    });
    const int messages = 50;
    for (int i = 0; i < messages; ++i) {
        room.publish("gather/" + QString::number(i), QByteArray::number(clock.elapsed()), false);
        QTest::qWait(8);
    }
    QTRY_COMPARE_WITH_TIMEOUT(int(arrivals.size()), messages, 5000);
    // A batch: messages handed over within 2 ms of each other.
    int batches = 1;
    for (int i = 1; i < arrivals.size(); ++i)
        batches += arrivals[i] - arrivals[i - 1] > 2;
    // However slowly the machine sent them, one batch per gathering at most.
    if (gatherMs > 0) {
        const qint64 spread = arrivals.last() - arrivals.first();
        QVERIFY2(batches <= spread / gatherMs + 2, qPrintable(QStringLiteral("%1 batches in %2 ms").arg(batches).arg(spread)));
    }
    QVERIFY2(latest < gatherMs + 250, qPrintable(QString::number(latest)));
}

void TestMqttLink::destroyedMidTryReturnsQuickly_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("paused");
    QTest::newRow("a paused broker never answers CONNECT") << false << true;
    QTest::newRow("a paused broker never answers the TLS handshake") << true << true;
    QTest::newRow("a dead port between tries") << false << false;
}

void TestMqttLink::destroyedMidTryReturnsQuickly()
{
    QFETCH(bool, tls);
    QFETCH(bool, paused);
    auto broker = startedBroker({}, tls);
    LinkOptions o = optionsFor(*broker);
    o.tls = tls;
    o.caFile = broker->caFile();
    if (paused)
        broker->pause();
    else
        broker->kill();
    auto room = std::make_unique<MqttLink>(o);
    room->start();
    const LinkState awaited = paused ? LinkState::Connecting : LinkState::Waiting;
    QTRY_COMPARE_WITH_TIMEOUT(room->status().state, awaited, 3000);
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    room.reset();
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    broker->resume();
}

// The helper runs in a mount namespace of its own whose resolv.conf names a
// server on loopback that this test holds and never answers: the link's
// name look-up hangs as it would on a conference network whose DNS is gone.
void TestMqttLink::hangingNameLookUpNeverHoldsTheCaller()
{
    // A loopback address of its own, so that runs side by side do not meet.
    QUdpSocket dns;
    QHostAddress server;
    for (int i = 0; i < 5 && dns.state() != QAbstractSocket::BoundState; ++i) {
        server = QHostAddress((127u << 24) | (53u << 16) | QRandomGenerator::global()->bounded(1u, 65535u));
        dns.bind(server, 53);
    }
    if (dns.state() != QAbstractSocket::BoundState)
        QSKIP("no DNS port on loopback for this test (not root, or taken)");
    QTemporaryDir dir;
    const QString resolv = dir.filePath("resolv.conf");
    QFile file(resolv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nameserver " + server.toString().toLatin1() + "\noptions timeout:5 attempts:2\n");
    file.close();

    QProcess helper;
    helper.start("unshare", {"-m", "sh", "-c", "mount --bind \"$0\" /etc/resolv.conf && exec \"$1\" lookup broker.tavrin.test",
                             resolv, LINK_HELPER});
    QVERIFY(helper.waitForFinished(10000));
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    if (!out.startsWith("gap=")) {
        // As in a chroot (a fresh Debian root made by debootstrap), where
        // unshare -m cannot be had; anywhere else the test command wants it.
        const QByteArray why = "no mount namespace here: " + helper.readAllStandardError();
        if (qEnvironmentVariableIntValue("TAVRIN_REQUIRE_ISOLATION") == 1 && QProcess::execute("ischroot", {}) != 0)
            QFAIL(why + " (TAVRIN_REQUIRE_ISOLATION is set)");
        QSKIP(why);
    }
    QVERIFY2(dns.hasPendingDatagrams(), "the look-up never asked the server on loopback");

    const QRegularExpressionMatch m = QRegularExpression(R"(gap=(\d+) state=(\d+) destroyed=(\d+))").match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QVERIFY2(m.captured(1).toInt() < 100, qPrintable(out));
    QCOMPARE(m.captured(2).toInt(), int(LinkState::Connecting));
    QVERIFY2(m.captured(3).toInt() < 150, qPrintable(out));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
}

// Names given to the helper by a hosts file of its own (a mount namespace).
// A name that is not in the broker's certificate is refused though the CA
// is right: the host name is checked as well as the chain. A name whose
// first address has no broker (::1, where the broker listens on 127.0.0.1
// only) is reached at its other address on a later try.
void TestMqttLink::certificateForAnotherNameRefused_data()
{
    QTest::addColumn<QByteArray>("hosts");
    QTest::addColumn<QString>("host");
    QTest::addColumn<LinkState>("expected");
    QTest::newRow("a name not in the certificate")
        << QByteArray("127.0.0.1 localhost\n127.0.0.1 another-broker.test\n") << "another-broker.test"
        << LinkState::TlsFailed;
    QTest::newRow("a name whose first address has no broker")
        << QByteArray("::1 localhost\n127.0.0.1 localhost\n") << "localhost" << LinkState::Refused;
}

void TestMqttLink::certificateForAnotherNameRefused()
{
    QFETCH(QByteArray, hosts);
    QFETCH(QString, host);
    QFETCH(LinkState, expected);
    auto broker = startedBroker({}, true);
    QTemporaryDir dir;
    const QString hostsFile = dir.filePath("hosts");
    QFile file(hostsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(hosts);
    file.close();

    QProcess helper;
    helper.start("unshare", {"-m", "sh", "-c", "mount --bind \"$0\" /etc/hosts && exec \"$1\" tls \"$2\" \"$3\" \"$4\"",
                             hostsFile, LINK_HELPER, host, QString::number(broker->port()), broker->caFile()});
    QVERIFY(helper.waitForFinished(10000));
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    if (!out.startsWith("state=")) {
        const QByteArray why = "no mount namespace here: " + helper.readAllStandardError();
        if (qEnvironmentVariableIntValue("TAVRIN_REQUIRE_ISOLATION") == 1 && QProcess::execute("ischroot", {}) != 0)
            QFAIL(why + " (TAVRIN_REQUIRE_ISOLATION is set)");
        QSKIP(why);
    }
    QCOMPARE(out.trimmed(), QString("state=%1").arg(int(expected)));
}

// A failure is told in the language of the interface; one that stays on
// screen (the mark, the overview's line) is worded again after a switch.
void TestMqttLink::wordedInTheLanguageShown_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<LinkState>("expected");
    QTest::addColumn<QString>("english");  // %1: the port, or the CA file
    QTest::addColumn<QString>("japanese");
    QTest::newRow("a refused password")
        << "password" << LinkState::Refused << "The organisers' server refused the user name or password."
        << "ユーザー名かパスワードが違うため、本部のサーバーに断られました。";
    QTest::newRow("nothing listening, tried again in a second")
        << "dead port" << LinkState::Waiting
        << "Cannot connect to the organisers' server 127.0.0.1:%1 (connection refused). Trying again in 1 second."
        << "本部のサーバー 127.0.0.1:%1 に接続できません（接続を拒否されました）。1 秒後にもう一度試みます。";
    QTest::newRow("a certificate of another CA")
        << "other CA" << LinkState::TlsFailed << "Could not verify the organisers' server certificate (CA file %1)."
        << "本部のサーバーの証明書を確かめられませんでした（CA ファイル %1）。";
}

void TestMqttLink::wordedInTheLanguageShown()
{
    QFETCH(QString, failure);
    QFETCH(LinkState, expected);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    std::unique_ptr<TestBroker> broker;
    LinkOptions o;
    if (failure == "dead port") {
        o.host = QStringLiteral("127.0.0.1");
        o.port = TestBroker::freePort();
        o.tls = false;
        o.firstRetryMs = 100;
        english = english.arg(o.port);
        japanese = japanese.arg(o.port);
    } else {
        broker = startedBroker({}, failure == "other CA");
        o = optionsFor(*broker, "room", failure == "password" ? "not-the-password" : Password);
        if (failure == "other CA") {
            o.tls = true;
            o.caFile = broker->otherCaFile();
            english = english.arg(o.caFile);
            japanese = japanese.arg(o.caFile);
        }
    }
    setInterfaceLanguage(Language::English);
    MqttLink room(o);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, expected, 5000);
    const LinkStatus status = room.status();
    QCOMPARE(status.detail, english);
    QVERIFY2(japaneseLeft(status.detail).isEmpty(), qPrintable(status.detail));

    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(status.detailNow(), japanese);
    setInterfaceLanguage(Language::English);
    QCOMPARE(status.detailNow(), english);
    setInterfaceLanguage(Language::Japanese);
}

// What the broker refuses of a room's topics is said on the caller's thread,
// in the interface's language.
void TestMqttLink::aclRefusalInEnglish()
{
    auto broker = startedBroker("user room\ntopic write tavrin/c/B/state\n");
    setInterfaceLanguage(Language::English);
    MqttLink room(optionsFor(*broker));
    Watch watch(room);
    room.start();
    QTRY_COMPARE_WITH_TIMEOUT(room.status().state, LinkState::Connected, 5000);
    room.publish("tavrin/c/A/state", "another room's", true);
    QTRY_COMPARE_WITH_TIMEOUT(watch.refusals.size(), 1, 3000);
    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(watch.refusals.first().second,
             QStringLiteral("The organisers' server refused a message to tavrin/c/A/state (not allowed)."));
}

QTEST_MAIN(TestMqttLink)
#include "tst_mqttlink.moc"
