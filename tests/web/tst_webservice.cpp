/*
 * Runs the web service on a loopback port and checks it from the outside, as pages and strangers
 * would meet it. A clock source publishes faces, the service sends them as JSON over WebSockets,
 * and presses, messages and page requests travel back to it. init() gives each test row a started
 * service with the face "00:00" already published; attachSession() adds a programme and a speaker
 * message where a test needs them. Clients and service share the test's thread, so waiting has to
 * run the event loop, and bulk work on blocking sockets goes to a thread of its own. A few tests
 * call pure functions such as isOwnHost or faceMessage directly, with no connection.
 */
#include "bindaddress.h"
#include "faceformat.h"
#include "language.h"
#include "origin.h"
#include "overviewfeed.h"
#include "pagetexts.h"
#include "secret.h"
#include "session.h"
#include "sessionformat.h"
#include "speakermessage.h"
#include "webservice.h"
#include "webtestutil.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>
#include <atomic>
#include <thread>
#include <utility>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const QHostAddress Loopback = QHostAddress::LocalHost;

// The two captions are parameters because they decide whether a press is stale: the service
// compares what a button said on the face pressed with what it says now. The run state is left at
// its default, so a test that needs the clock running or paused sets it on the returned face.
ClockFace faceAt(const QString &text, const QString &caption1 = QStringLiteral("スタート"),
                 const QString &caption3 = QStringLiteral("ストップ"))
{
    ClockFace f;
    f.text = text;
    f.colour = Yellow;
    f.banners = {false, true, false};
    f.talkCaption = QStringLiteral("口演時間");
    f.discussionCaption = QStringLiteral("討論時間");
    f.overCaption = QStringLiteral("時間超過");
    f.caption1 = caption1;
    f.caption3 = caption3;
    return f;
}

// A session of five talks: a title that is markup and quotes, a second
// speaker, a no-show, and a talk the minute box cannot take.
Programme sessionOfFive()
{
    const auto talk = [](const char *code, const QString &title, QStringList speakers, int talkMinutes,
                         int discussionMinutes) {
        Talk t;
        t.code = QString::fromUtf8(code);
        t.title = title;
        t.speakers = std::move(speakers);
        t.talkMinutes = talkMinutes;
        t.discussionMinutes = discussionMinutes;
        return t;
    };
    Programme p;
    p.session = QStringLiteral("一般講演 B-2");
    p.room = QStringLiteral("第 2 会場");
    // The expected start times in the tests follow from this. Talks of 12 + 3 minutes put the
    // second at 13:15 and the third at 13:30; the fourth is also planned for 13:30, because the
    // third is cancelled and takes no time, and its 25 + 5 minutes put the fifth at 14:00.
    p.plannedStart = QTime(13, 0);
    p.talks = {talk("B-2-01", QStringLiteral(R"(<script>alert("x")</script> & 'q')"), {"山田 太郎", "佐藤 花子"}, 12, 3),
               talk("B-2-02", QStringLiteral("液体の中の泡"), {"鈴木 一郎"}, 12, 3),
               talk("B-2-03", QStringLiteral("来なかった講演"), {"田中 次郎"}, 12, 3),
               talk("B-2-04", QStringLiteral("招待講演"), {"高橋 三郎"}, 25, 5),
               talk("B-2-05", QStringLiteral("長すぎる講演"), {"伊藤 四郎"}, 600, 3)};
    // Stepping on from index 1 therefore lands on index 3. The fifth talk, of 600 minutes, is
    // named as the next one but cannot be stepped to, which makes index 3 the last talk a step can
    // reach.
    p.talks[2].cancelled = true;
    return p;
}

// One page's end of a WebSocket, keeping what it was sent and how it ended.
class Peer : public QObject
{
public:
    // QWebSocket sends the given string as the Origin header of its handshake, so a test can pose
    // as a page from elsewhere by passing another origin.
    explicit Peer(const QString &origin) : socket(origin)
    {
        // Text that is not a JSON object is kept as an empty object, so it still counts in
        // messages and a check that nothing was received would notice it.
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &m) {
            messages.append(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        // The close code is copied when the connection ends. `ended` is needed beside connected(),
        // which is false both before the handshake is done and after the end.
        connect(&socket, &QWebSocket::disconnected, this, [this] { closeCode = socket.closeCode(); ended = true; });
    }
    void open(const QString &url) { socket.open(QUrl(url)); }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Searches from the newest message back, since a beat, a session or a speaker message may have
    // come after the last face. Empty until a face has arrived, so QTRY_COMPARE on it also waits
    // for the connection.
    QString lastText() const
    {
        for (auto it = messages.crbegin(); it != messages.crend(); ++it)
            if (it->contains(QLatin1String("face")))
                return (*it)[QLatin1String("face")][QLatin1String("text")].toString();
        return QString();
    }
    // Reads the number from the last message of whatever kind, as messages other than faces carry
    // one too. It is the number a press made now would name; 0 when nothing has been received.
    // JSON numbers are doubles, which hold such counters exactly up to 2^53.
    quint64 lastSeq() const { return messages.isEmpty() ? 0 : quint64(messages.last()[QLatin1String("seq")].toDouble()); }
    // The messages of one kind ("session", "message", "programme", "hint"...).
    QList<QJsonObject> of(const char *kind) const
    {
        // A message belongs to a kind when it has that key at its top level, whatever the value.
        // The organisers' grid is found as "rooms", and a beat, which has only "seq", is in none
        // of the kinds named above.
        QList<QJsonObject> found;
        for (const QJsonObject &m : messages)
            if (m.contains(QLatin1String(kind)))
                found.append(m);
        return found;
    }

    QWebSocket socket;
    QList<QJsonObject> messages;
    bool ended = false;
    // Stays 0 until the connection has ended, so read it after waiting for `ended`.
    int closeCode = 0;
};

// A blocking loopback socket outside Qt's event loop.
class RawSocket
{
public:
    RawSocket() = default;
    // A copy would close the same descriptor twice, and the second close could hit a descriptor
    // opened since.
    RawSocket(const RawSocket &) = delete;
    // The source is left with -1, so its destructor closes nothing.
    RawSocket(RawSocket &&o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    ~RawSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // From `from`, one of the many loopback addresses (all of 127/8), so
    // that a test can stand for several machines.
    bool connectTo(quint16 port, const char *from = "127.0.0.1", int receiveBuffer = 0)
    {
        // Created blocking: connect and send hold up their thread until the kernel has done them.
        // The kernel completes a loopback connect from the listen queue, so success does not yet
        // mean that the service has accepted it.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        // Has to be set before connect, because the TCP window is agreed during the handshake. A
        // small buffer makes the sender's side back up after few bytes. 0 leaves the system's own
        // size.
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // Zeroed, so the local port is 0 and the system picks a free one; only the address is
        // prescribed.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding before connecting fixes the source address the service sees, and that address is
        // what its limit per machine counts. Linux allows a bind to any 127/8 address without
        // configuring it first.
        return ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0
            && ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    bool send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test program. A partial write counts as failure, so true means that
        // all the bytes were handed to the kernel.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Open until the other end has closed it.
    bool isOpen() const
    {
        char c;
        // Looks at one byte without taking it and without waiting. More than 0 means data is
        // there, EAGAIN means open but quiet, 0 means the other end closed in order, and other
        // errors, such as a reset, count as closed.
        const ssize_t n = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }

private:
    // -1 means no descriptor; the destructor and the move constructor rely on it.
    int m_fd = -1;
};

// A page's WebSocket from a loopback address of the test's choosing, which
// QWebSocket cannot bind: the handshake and the server's frames by hand.
class BoundPage : public QObject
{
public:
    // `host` is what the page's address named, and so its Host and origin.
    BoundPage(const QString &from, quint16 port, const QString &path, QString host = QString())
    {
        // Without a host the page was opened by the service's own loopback address. A test of
        // foreign names passes its own, with the port included.
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1:%1").arg(port);
        // Host and Origin are filled from the same %2, as in a browser, where a page's own socket
        // names the host the page came from. A foreign name therefore agrees with itself, and it
        // is the host that has to be refused, not a mismatch between the two. The key is fixed,
        // and the server's answer to it is not checked.
        connect(&socket, &QTcpSocket::connected, this, [this, host, path] {
            socket.write(QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nUpgrade: websocket\r\n"
                                        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                        "Sec-WebSocket-Version: 13\r\nOrigin: http://%2\r\n\r\n")
                             .arg(path, host).toLatin1());
        });
        connect(&socket, &QTcpSocket::readyRead, this, &BoundPage::read);
        connect(&socket, &QTcpSocket::disconnected, this, [this] { ended = true; });
        // The bind has to come before connectToHost, or the system would choose the source address
        // itself.
        socket.bind(QHostAddress(from));
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    QTcpSocket socket;
    bool upgraded = false;
    bool ended = false;
    QString lastText;

private:
    // Takes apart what has arrived so far: first the header of the HTTP answer, then each frame
    // that is complete. TCP may split a frame over several reads or join several in one, so an
    // unfinished rest stays in m_in until readyRead comes again.
    void read()
    {
        m_in += socket.readAll();
        if (!upgraded) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // 101 is the answer that accepts the upgrade; with another one `upgraded` stays false.
            upgraded = m_in.startsWith("HTTP/1.1 101");
            // Only the header and its blank line (4 bytes) are taken out, because the first frames
            // may have arrived in the same read.
            m_in.remove(0, end + 4);
        }
        while (m_in.size() >= 2) {
            // The low four bits of a frame's first byte are its opcode, 1 being text, and the low
            // seven of the second its length. Frames from a server carry no mask, so the payload
            // follows the header directly.
            const int opcode = m_in[0] & 0x0f;
            qsizetype length = m_in[1] & 0x7f;
            qsizetype header = 2;
            // A length of 126 says that the real one follows in two bytes, high byte first. With
            // 0x01 0x2C there, length is 1 * 256 + 44 = 300, header is 4, and the frame is
            // complete once 304 bytes are in. The uchar casts keep bytes above 0x7F from turning
            // negative.
            if (length == 126) {
                if (m_in.size() < 4)
                    return;
                length = (uchar(m_in[2]) << 8) | uchar(m_in[3]);
                header = 4;
            }
            if (m_in.size() < header + length)
                return;
            // A payload that is no JSON object gives an empty object here, so control frames and
            // messages without a face pass through without changing lastText.
            const QJsonObject m = QJsonDocument::fromJson(m_in.mid(header, length)).object();
            if (opcode == 1 && m.contains(QLatin1String("face")))
                lastText = m[QLatin1String("face")][QLatin1String("text")].toString();
            m_in.remove(0, header + length);
        }
    }

    // Bytes received but not yet used up; between reads it starts at a frame's first byte, or
    // within the HTTP header before that is complete.
    QByteArray m_in;
};

// A frame as a client sends it, masked (with a mask of zeros, which leaves
// the payload as it is).
QByteArray clientFrame(int opcode, const QByteArray &payload)
{
    QByteArray f;
    // 0x80 marks the frame as final, so a message is always one frame here.
    f.append(char(0x80 | opcode));
    // 0x80 is the mask bit, which frames from a client must have set, and the length shares the
    // byte with it. The payload may thus be at most 125 bytes. A ping of 125 bytes begins 0x89
    // 0xFD and is 2 + 4 + 125 = 131 bytes long.
    f.append(char(0x80 | payload.size()));
    f.append(4, '\0');
    return f + payload;
}

// The organisers' grid as a page of it gets it: whatever text the test
// sets, told as the overview window tells it.
class GridFeed : public OverviewFeed
{
public:
    QByteArray message() const override { return text; }
    // Signals a change even when the text is the same as before. The test of the grid's pushes
    // uses that to show that the service itself compares the text.
    void set(const QByteArray &t)
    {
        text = t;
        emit changed();
    }
    // Tests recognise a grid message by its "rooms" key.
    QByteArray text = R"({"type":"overview","rooms":[{"room":"A"}]})";
};

// Empty when the resource cannot be opened. A caller comparing a served page with it has to check
// for that first, or a missing page would pass as equal to an empty answer.
QByteArray resourceBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString htmlUnescaped(QString text)
{
    // The ampersand comes last. Taken first, "&amp;lt;" would become "&lt;" and then "<", where
    // the text meant was "&lt;".
    return text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Japanese again when the test ends, whatever it checked.
[[nodiscard]] auto inEnglish()
{
    // The caller has to keep the returned guard in a variable: dropped at once, it would switch
    // back to Japanese before the test's next statement.
    setInterfaceLanguage(Language::English);
    return qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
}

// Waits by running the event loop, since the service that must answer lives on this same thread
// and a blocking wait would keep it from doing so. It gives up after five seconds; the status is
// then 0 and the body may be empty.
QByteArray get(const QString &url, int *status)
{
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url))));
    QElapsedTimer t;
    t.start();
    while (!reply->isFinished() && t.elapsed() < 5000)
        QTest::qWait(10);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row has its own service, port
// and secret, and no row sees pages left by another. A slot ending in _data supplies the rows for
// the slot of the same name and runs before init(), when there is no service yet.
class TestWebService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewerIsSentEveryFace();
    void faceCarriesWhatTheWindowShows();
    void pagesOverHttp_data();
    void pagesOverHttp();
    void refusedUpgrades_data();
    void refusedUpgrades();
    void badMessagesCloseOnlyTheirConnection_data();
    void badMessagesCloseOnlyTheirConnection();
    void remotePressOnTheShownCaptionActs();
    void pressOnAnOlderCaptionDoesNothing_data();
    void pressOnAnOlderCaptionDoesNothing();
    void runStateReachesThePage_data();
    void runStateReachesThePage();
    void freshSecretAtEveryStart();
    void stopEndsEveryPage();
    void oversizedRequestIsCut();
    void unfinishedRequestsAreClosedPagesAreNot();
    void twoHundredViewers();
    void connectionsBeyondTheLimitAreTurnedAway();
    void oneMachineCannotTakeEveryPlace();
    void viewerThatNeverReads();
    void pingsOfAPageThatNeverReads();
    void foreignHostNamesAreNotServed();
    void hostRule_data();
    void hostRule();
    void bindRule_data();
    void bindRule();
    void idlePagesHearABeat();
    void secretNeverLogged();
    void portInUseIsAMessage();
    void originRule_data();
    void originRule();
    void secretCompare_data();
    void secretCompare();

    void nothingOfASessionWithoutOne();
    void sessionPushedOncePerChange();
    void sessionAndMessageOnConnecting();
    void longTextsAreCutOnTheWay_data();
    void longTextsAreCutOnTheWay();
    void programmePageListsTheSession();
    void programmeTooLongForOneMessage();
    void overUnder_data();
    void overUnder();
    void remoteNextTalk_data();
    void remoteNextTalk();
    void remoteNextTalkOnAStaleFace_data();
    void remoteNextTalkOnAStaleFace();
    void remoteMessage_data();
    void remoteMessage();
    void onlyTheRemoteChangesTheSession_data();
    void onlyTheRemoteChangesTheSession();

    void gridAloneServesNoClock_data();
    void gridAloneServesNoClock();
    void gridPushedOnlyWhenChanged();
    void gridAndClockPagesApart();

    void pagesInEitherLanguage_data();
    void pagesInEitherLanguage();
    void refusalsInEnglish_data();
    void refusalsInEnglish();
    void messagesInEnglish();
    void pagesFollowTheLanguage();
    void listFollowsThePaceLine();

private:
    // Serves as address and as origin: a Peer made with it has the origin the service accepts. The
    // port is asked for each time, because a restart on port 0 may give another.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_service->port()); }
    QString ws(const QString &path) const { return QStringLiteral("ws://127.0.0.1:%1%2").arg(m_service->port()).arg(path); }
    std::unique_ptr<Peer> viewer();
    std::unique_ptr<Peer> remote();
    std::unique_ptr<Peer> lister();
    // The session and the message attached as the program attaches them;
    // the next talk steps as the window would in Ready.
    void attachSession();
    void sendPress(Peer &p, const char *button, quint64 seq);

    std::unique_ptr<ClockSource> m_source;
    std::unique_ptr<WebService> m_service;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<SpeakerMessage> m_message;
    // Counts the calls of the step given to attachProgramme, including those that fail. It tells a
    // request refused by the service beforehand (no call) from one that the session could not
    // carry out (one call).
    int m_steps = 0;
};

void TestWebService::init()
{
    // The face is published before the service starts, so even the first page to connect has one
    // to be sent.
    m_source = std::make_unique<ClockSource>();
    m_source->publish(faceAt(QStringLiteral("00:00")));
    m_service = std::make_unique<WebService>(m_source.get());
    // Port 0 lets the system choose a free port, so that tests running side by side do not
    // collide.
    const ServeResult r = m_service->start(Loopback, 0);
    QVERIFY2(r.ok, qPrintable(r.error));
}

void TestWebService::cleanup()
{
    // The service goes first: it was given plain pointers to the session, the message and the
    // clock source, and a step that uses m_session. Freed before it, they would leave it holding
    // dangling pointers while it shuts down.
    m_service.reset();
    m_session.reset();
    m_message.reset();
    m_steps = 0;
    m_source.reset();
}

void TestWebService::attachSession()
{
    m_session = std::make_unique<Session>();
    // A fixed time, two minutes after the planned 13:00, so that the actual start shown for the
    // first talk is 13:02 on every run.
    m_session->setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(13, 2)); });
    m_session->load(sessionOfFive(), QStringLiteral("/tmp/programme.csv"));
    m_message = std::make_unique<SpeakerMessage>();
    // The service is already listening at this point, so attaching works while it runs. The step
    // answers whether the current talk could be set; false is what leads to the hint that no talk
    // follows.
    m_service->attachProgramme(m_session.get(), m_message.get(), [this] {
        ++m_steps;
        return m_session->setCurrent(m_session->nextIndex());
    });
}

std::unique_ptr<Peer> TestWebService::lister()
{
    // Returns before the handshake is done; the connection comes about only when the event loop
    // runs. Tests wait for a first message or for connectedPages() before they rely on it. The
    // same holds for viewer() and remote().
    auto p = std::make_unique<Peer>(base());
    p->open(ws(QStringLiteral("/programme/live")));
    return p;
}

std::unique_ptr<Peer> TestWebService::viewer()
{
    auto p = std::make_unique<Peer>(base());
    p->open(ws(QStringLiteral("/live")));
    return p;
}

std::unique_ptr<Peer> TestWebService::remote()
{
    auto p = std::make_unique<Peer>(base());
    // The secret path is read at the time of the call, so a remote opened after a restart uses the
    // new secret.
    p->open(ws(m_service->remotePath() + QStringLiteral("/live")));
    return p;
}

void TestWebService::sendPress(Peer &p, const char *button, quint64 seq)
{
    // `seq` names the face the press was made on, which the service uses to judge whether it is
    // stale. The button's name is put into the JSON without escaping, so it has to be a plain
    // word.
    p.socket.sendTextMessage(QStringLiteral(R"({"press":"%1","seq":%2})").arg(QLatin1String(button)).arg(seq));
}

void TestWebService::viewerIsSentEveryFace()
{
    auto v = viewer();
    // The first face has to be in before more are published; a page still connecting would be sent
    // only the face current when it gets in. The three that follow are published without the event
    // loop running between them, and all three must still arrive, in order.
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:00"));
    for (const char *t : {"00:01", "00:02", "00:03"})
        m_source->publish(faceAt(QLatin1String(t)));
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:03"));
    QStringList texts;
    for (const QJsonObject &m : v->messages)
        if (m.contains(QLatin1String("face")))
            texts << m[QLatin1String("face")][QLatin1String("text")].toString();
    QCOMPARE(texts, (QStringList{"00:00", "00:01", "00:02", "00:03"}));
}

void TestWebService::faceCarriesWhatTheWindowShows()
{
    // Works on faceMessage() directly, without the service, so the number 7 can simply be given
    // and looked for.
    ClockFace f = faceAt(QStringLiteral("10:00"));
    f.colour = Red;
    f.banners = {true, true, true};
    f.overCaption = QStringLiteral("2分超過");
    f.caption1 = QStringLiteral("リセット");
    f.face1 = ActiveColor;
    f.face3 = InactiveColor;
    const QJsonObject m = QJsonDocument::fromJson(faceMessage(f, 7)).object();
    const QJsonObject face = m[QLatin1String("face")].toObject();
    QCOMPARE(m[QLatin1String("seq")].toInt(), 7);
    QCOMPARE(face[QLatin1String("colour")].toString(), QStringLiteral("#ff0000"));
    // Bottom to top, as the window stacks them.
    QStringList order;
    for (const QJsonValue &b : face[QLatin1String("banners")].toArray())
        order << b[QLatin1String("caption")].toString() + b[QLatin1String("back")].toString();
    // Each entry joins a banner's caption and its background, so that order, text and colour are
    // checked in one comparison. The over-time banner carries its changed caption, "2分超過", and not
    // the usual one.
    QCOMPARE(order, (QStringList{"2分超過#ff0000", "口演時間#00ff00", "討論時間#ffff00"}));
    const QJsonArray buttons = face[QLatin1String("buttons")].toArray();
    QCOMPARE(buttons[0][QLatin1String("caption")].toString(), QStringLiteral("リセット"));
    QCOMPARE(buttons[0][QLatin1String("face")].toString(), QStringLiteral("#80ffff"));
    QCOMPARE(buttons[1][QLatin1String("face")].toString(), QStringLiteral("#e0e0e0"));
}

void TestWebService::pagesOverHttp_data()
{
    // SECRET and SECRET-1 are placeholders, because this slot runs before init() has started a
    // service. The test replaces them with the remote's path and with that path less its last
    // character.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");

    QTest::newRow("the view page") << "GET" << "/" << 200 << "text/html; charset=utf-8";
    QTest::newRow("its script") << "GET" << "/tavrin.js" << 200 << "text/javascript; charset=utf-8";
    QTest::newRow("its style") << "GET" << "/tavrin.css" << 200 << "text/css; charset=utf-8";
    QTest::newRow("the programme page") << "GET" << "/programme" << 200 << "text/html; charset=utf-8";
    QTest::newRow("its script") << "GET" << "/programme.js" << 200 << "text/javascript; charset=utf-8";
    QTest::newRow("its style") << "GET" << "/programme.css" << 200 << "text/css; charset=utf-8";
    QTest::newRow("the remote page") << "GET" << "SECRET" << 200 << "text/html; charset=utf-8";
    QTest::newRow("a wrong secret") << "GET" << "/remote/AAAAAAAAAAAAAAAAAAAAAA" << 403 << "text/plain; charset=utf-8";
    QTest::newRow("the secret cut short") << "GET" << "SECRET-1" << 403 << "text/plain; charset=utf-8";
    QTest::newRow("no secret") << "GET" << "/remote/" << 403 << "text/plain; charset=utf-8";
    QTest::newRow("a path that is not there") << "GET" << "/index.php" << 404 << "text/plain; charset=utf-8";
    QTest::newRow("a post") << "POST" << "/" << 405 << "text/plain; charset=utf-8";
}

void TestWebService::pagesOverHttp()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, contentType);
    // The path shortened by one character must be refused just like a wrong one, so a prefix of
    // the secret opens nothing.
    if (path == QLatin1String("SECRET"))
        path = m_service->remotePath();
    else if (path == QLatin1String("SECRET-1"))
        path = m_service->remotePath().chopped(1);

    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(base() + path));
    std::unique_ptr<QNetworkReply> reply(method == QLatin1String("GET") ? net.get(request)
                                                                        : net.post(request, QByteArray("press")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), contentType);
    // The headers are checked on every row, refusals included, since an error page needs the same
    // policy. The semicolon after the port is part of the check: without it, port 8080 would also
    // be found in 80801.
    const QByteArray policy = reply->rawHeader("Content-Security-Policy");
    QVERIFY(policy.contains("frame-ancestors 'none'"));
    QVERIFY(policy.contains("connect-src 'self' ws://127.0.0.1:" + QByteArray::number(m_service->port()) + ";"));
    QCOMPARE(reply->rawHeader("Referrer-Policy"), QByteArray("no-referrer"));
    QVERIFY(!reply->readAll().isEmpty());
}

void TestWebService::refusedUpgrades_data()
{
    // PORT and SECRET are filled in by the test, once the service has a port and a secret. The
    // rows with the right port, or with the right secret, show that these alone do not make up for
    // a wrong origin.
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("path");

    QTest::newRow("an origin on another port") << "http://127.0.0.1:1" << "/live";
    QTest::newRow("an origin on another host") << "http://evil.example:PORT" << "/live";
    QTest::newRow("the same host over https") << "https://127.0.0.1:PORT" << "/live";
    QTest::newRow("an opaque origin") << "null" << "/live";
    QTest::newRow("no origin at all") << "" << "/live";
    QTest::newRow("a remote from another page") << "http://evil.example" << "SECRET/live";
    QTest::newRow("a wrong secret") << "http://127.0.0.1:PORT" << "/remote/AAAAAAAAAAAAAAAAAAAAAA/live";
    QTest::newRow("a socket on the page's path") << "http://127.0.0.1:PORT" << "/";
    QTest::newRow("the programme's socket from another page") << "http://evil.example:PORT" << "/programme/live";
    QTest::newRow("a programme socket under the remote") << "http://127.0.0.1:PORT" << "SECRET/programme/live";
}

void TestWebService::refusedUpgrades()
{
    QFETCH(QString, origin);
    QFETCH(QString, path);
    origin.replace(QLatin1String("PORT"), QString::number(m_service->port()));
    path.replace(QLatin1String("SECRET"), m_service->remotePath());
    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);

    // The whole origin string is the test's choice. `ended` is the signal to wait for, since a
    // refused handshake also ends the connection.
    Peer p(origin);
    p.open(ws(path));
    QTRY_VERIFY_WITH_TIMEOUT(p.ended, 5000);
    // Not even a first face may have been sent, because that would already show the clock to the
    // foreign page.
    QVERIFY(p.messages.isEmpty());
    QCOMPARE(m_service->connectedPages(), 0);
    // Tries to press after the refusal. That nothing happens cannot be waited for, so the event
    // loop is given 50 ms in which a press could have come through.
    sendPress(p, "StartReset", 1);
    QTest::qWait(50);
    QCOMPARE(pressed.count(), 0);
}

void TestWebService::badMessagesCloseOnlyTheirConnection_data()
{
    QTest::addColumn<bool>("asRemote");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("binary");

    QTest::newRow("not JSON") << true << "{press:StartReset" << false;
    QTest::newRow("JSON but not an object") << true << R"(["StartReset",1])" << false;
    // A name outside the buttons closes the connection. NextTalk in the next row is a known name,
    // but asks for something that is not there without a programme, and ends the same way.
    QTest::newRow("a button the window has not") << true << R"({"press":"Exit","seq":1})" << false;
    QTest::newRow("the next talk with no programme attached") << true << R"({"press":"NextTalk","seq":1})" << false;
    QTest::newRow("a message with no message attached") << true << R"({"message":"時間です"})" << false;
    QTest::newRow("a key too many") << true << R"({"press":"StartReset","seq":1,"x":0})" << false;
    QTest::newRow("no face number") << true << R"({"press":"StartReset"})" << false;
    QTest::newRow("a negative face number") << true << R"({"press":"StartReset","seq":-1})" << false;
    QTest::newRow("a fractional face number") << true << R"({"press":"StartReset","seq":0.5})" << false;
    // A number above those the service has sent cannot come from a page showing a real face, so it
    // closes the connection. A number that is merely old is ignored instead and the page stays.
    QTest::newRow("a face never sent") << true << R"({"press":"StartReset","seq":999})" << false;
    // The content is a well-formed press and only the frame type is wrong. In the next row the 600
    // blanks in front are allowed by JSON, so the size alone is the reason to close.
    QTest::newRow("binary") << true << R"({"press":"StartReset","seq":1})" << true;
    QTest::newRow("oversized") << true << QString(600, QLatin1Char(' ')) + R"({"press":"StartReset","seq":1})" << false;
    // The press is well formed; it is refused because of the page it comes from.
    QTest::newRow("a well-formed press from a viewer") << false << R"({"press":"StartReset","seq":1})" << false;
    QTest::newRow("anything from a viewer") << false << "hello" << false;
}

void TestWebService::badMessagesCloseOnlyTheirConnection()
{
    QFETCH(bool, asRemote);
    QFETCH(QString, message);
    QFETCH(bool, binary);
    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);
    auto bystander = remote();
    auto sender = asRemote ? remote() : viewer();
    // Both pages have to be connected before the bad message is sent, or the bystander could not
    // show that it was spared. The wait after it makes sure that the sender's handshake is over
    // and its first face has arrived.
    QTRY_COMPARE(m_service->connectedPages(), 2);
    QTRY_VERIFY(!sender->messages.isEmpty());

    if (binary)
        sender->socket.sendBinaryMessage(message.toUtf8());
    else
        sender->socket.sendTextMessage(message);
    QTRY_VERIFY_WITH_TIMEOUT(sender->ended, 5000);
    QVERIFY(sender->closeCode != QWebSocketProtocol::CloseCodeNormal);
    QCOMPARE(pressed.count(), 0);

    // The other remote is not just still connected: it also gets the next face, and its press
    // acts. The count of 1 is that press alone, as the bad message added none.
    QVERIFY(bystander->connected());
    m_source->publish(faceAt(QStringLiteral("00:05")));
    QTRY_COMPARE(bystander->lastText(), QStringLiteral("00:05"));
    sendPress(*bystander, "StopContinue", bystander->lastSeq());
    QTRY_COMPARE(pressed.count(), 1);
}

void TestWebService::remotePressOnTheShownCaptionActs()
{
    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);
    auto r = remote();
    QTRY_VERIFY(!r->messages.isEmpty());
    // The remote presses on the newest number it has, which is the plain case: the caption it
    // shows is the window's own.
    sendPress(*r, "StartReset", r->lastSeq());
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<RunButton>(), RunButton::StartReset);
    // A tick since the face does not make the press stale: the caption is the same.
    m_source->publish(faceAt(QStringLiteral("00:01")));
    // Read before the event loop has run, so the face just published has not arrived and this is
    // still an older number. By the time the press is sent, two faces have been published since,
    // both with the same captions.
    const quint64 seen = r->lastSeq();
    m_source->publish(faceAt(QStringLiteral("00:02")));
    sendPress(*r, "StopContinue", seen);
    QTRY_COMPARE(pressed.count(), 2);
    QCOMPARE(pressed.at(1).at(0).value<RunButton>(), RunButton::StopContinue);
}

void TestWebService::pressOnAnOlderCaptionDoesNothing_data()
{
    // `stale` is the button whose caption changes in the meantime and `unchanged` the other one.
    // The two captions are those of the new face, and in each row only one of them differs from
    // what faceAt() gives by default.
    QTest::addColumn<QString>("stale");
    QTest::addColumn<QString>("unchanged");
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QString>("caption3");

    QTest::newRow("Start that has become Reset") << "StartReset" << "StopContinue" << "リセット" << "ストップ";
    QTest::newRow("Stop that has become Continue") << "StopContinue" << "StartReset" << "スタート" << "継続";
}

// A press on the button whose caption has changed since does nothing; one on
// the other button, made on the same face, still acts.
void TestWebService::pressOnAnOlderCaptionDoesNothing()
{
    QFETCH(QString, stale);
    QFETCH(QString, unchanged);
    QFETCH(QString, caption1);
    QFETCH(QString, caption3);
    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);
    auto r = remote();
    QTRY_VERIFY(!r->messages.isEmpty());
    // Both presses below name this number, made before the caption changed.
    const quint64 before = r->lastSeq();
    // Meanwhile one of the window's buttons took its other caption.
    m_source->publish(faceAt(QStringLiteral("00:00"), caption1, caption3));
    QTRY_VERIFY(r->lastSeq() > before);
    // The refused press must bring exactly one message, marked "ignored", and only to tell the
    // page; the connection stays, since a press that crossed with a change is no misuse.
    const qsizetype heard = r->messages.size();
    sendPress(*r, stale.toLatin1().constData(), before);
    QTRY_COMPARE(r->messages.size(), heard + 1);
    QCOMPARE(r->messages.last()[QLatin1String("ignored")].toBool(), true);
    QCOMPARE(pressed.count(), 0);
    QVERIFY(r->connected());
    // The same old number is accepted for the other button, which shows that staleness is judged
    // by the caption of the button pressed and not by the age of the face.
    sendPress(*r, unchanged.toLatin1().constData(), before);
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<RunButton>(),
             unchanged == QLatin1String("StartReset") ? RunButton::StartReset : RunButton::StopContinue);
}

void TestWebService::runStateReachesThePage_data()
{
    QTest::addColumn<RunState>("run");
    QTest::addColumn<QString>("name");

    QTest::newRow("ready") << RunState::Ready << "ready";
    QTest::newRow("running") << RunState::Running << "running";
    QTest::newRow("paused after Stop") << RunState::Paused << "paused";
}

void TestWebService::runStateReachesThePage()
{
    QFETCH(RunState, run);
    QFETCH(QString, name);
    ClockFace f = faceAt(QStringLiteral("03:00"));
    f.run = run;
    // Published before the page connects, so the state has to be in the first face sent and not
    // just in later changes.
    m_source->publish(f);
    auto v = viewer();
    QTRY_COMPARE(v->lastText(), QStringLiteral("03:00"));
    QCOMPARE(v->messages.last()[QLatin1String("face")][QLatin1String("run")].toString(), name);
}

void TestWebService::freshSecretAtEveryStart()
{
    const QString first = m_service->remotePath();
    // start() on a service already running starts it anew, with a new secret and, on port 0,
    // possibly another port.
    QVERIFY(m_service->start(Loopback, 0).ok);
    const QString second = m_service->remotePath();
    QVERIFY(first != second);
    // The secret is 16 bytes in base64url without padding: 128 bits at 6 bits a character need 22
    // characters. The 8 passed to mid() below is the length of "/remote/".
    QCOMPARE(second.size(), QStringLiteral("/remote/").size() + 22);
    QCOMPARE(QByteArray::fromBase64(second.mid(8).toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);

    // The address from before the restart must be dead: the handshake is refused and nothing is
    // sent. base() is read after the restart, so the origin is right and only the secret is old.
    Peer old(base());
    old.open(ws(first + QStringLiteral("/live")));
    QTRY_VERIFY_WITH_TIMEOUT(old.ended, 5000);
    QVERIFY(old.messages.isEmpty());
}

void TestWebService::stopEndsEveryPage()
{
    auto v = viewer();
    auto r = remote();
    QTRY_COMPARE(m_service->connectedPages(), 2);
    // Kept before stop(), because the service is later started again on this very port.
    const quint16 port = m_service->port();
    m_service->stop();
    QTRY_VERIFY_WITH_TIMEOUT(v->ended && r->ended, 5000);
    QVERIFY(!m_service->isListening());
    QCOMPARE(m_service->connectedPages(), 0);
    QTcpSocket probe;
    // Nothing listens on the port any more, so the connection has to fail, which shows that the
    // listening socket is closed and not merely ignored.
    probe.connectToHost(Loopback, port);
    QVERIFY(!probe.waitForConnected(1000));
    // Back on the same port, a page comes in as before.
    QVERIFY(m_service->start(Loopback, port).ok);
    auto again = viewer();
    // Reaches the page as its first face or as an update, depending on whether the handshake is
    // done by now; either is right.
    m_source->publish(faceAt(QStringLiteral("00:21")));
    QTRY_COMPARE(again->lastText(), QStringLiteral("00:21"));
}

void TestWebService::oversizedRequestIsCut()
{
    auto v = viewer();
    QTRY_VERIFY(v->connected());
    QTcpSocket big;
    big.connectToHost(Loopback, m_service->port());
    QVERIFY(big.waitForConnected(5000));
    // The padding header never ends, so the request stays incomplete and only its growing size can
    // make the service act.
    big.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ");
    const QByteArray chunk(1024, 'a');
    QElapsedTimer t;
    t.start();
    // Sends up to 64 KiB in pieces of 1 KiB and stops as soon as the service hangs up. The short
    // qWait lets the service, on this same thread, read what was sent; without it the bytes would
    // only pile up.
    for (int i = 0; i < 64 && big.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000; ++i) {
        big.write(chunk);
        big.waitForBytesWritten(100);
        QTest::qWait(5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(big.state(), QAbstractSocket::UnconnectedState, 5000);
    m_source->publish(faceAt(QStringLiteral("00:09")));
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:09"));
}

// A stranger's connection that sends nothing, stops half-way through a
// request, or sends it a line at a time, is closed once its time for the
// request is up; a page's WebSocket that hears its clock but sends nothing
// is not.
void TestWebService::unfinishedRequestsAreClosedPagesAreNot()
{
    auto v = viewer();
    QTRY_VERIFY(v->connected());
    QTcpSocket silent;
    QTcpSocket halfway;
    QTcpSocket trickling;
    for (QTcpSocket *s : {&silent, &halfway, &trickling})
        s->connectToHost(Loopback, m_service->port());
    QVERIFY(silent.waitForConnected(5000) && halfway.waitForConnected(5000) && trickling.waitForConnected(5000));
    // One timer for all three connections. It does not start exactly with the service's own, hence
    // the margins: they must be open until a second before the deadline and closed at the latest
    // two seconds after it.
    QElapsedTimer since;
    since.start();
    halfway.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    trickling.write("GET / HTTP/1.1\r\n");
    const auto open = [](const QTcpSocket &s) { return s.state() == QAbstractSocket::ConnectedState; };
    while (since.elapsed() < WebService::RequestDeadlineMs - 1000) {
        QVERIFY2(open(silent) && open(halfway) && open(trickling), "closed before its time was up");
        // The trickling request always has fresh bytes underway, so a limit on silence alone would
        // let it live. The deadline has to count from the beginning, whatever arrives.
        trickling.write("X-Slowly: a line a second\r\n");
        QTest::qWait(1000);
    }
    // Goes on until all three are closed, so a service that acts promptly does not cost the full
    // two seconds.
    while (since.elapsed() < WebService::RequestDeadlineMs + 2000 && (open(silent) || open(halfway) || open(trickling))) {
        trickling.write("X-Slowly: a line a second\r\n");
        QTest::qWait(250);
    }
    QVERIFY2(!open(trickling), "a request sent a line at a time holds its place");
    QVERIFY(!open(silent) && !open(halfway));
    QVERIFY(v->connected());
    m_source->publish(faceAt(QStringLiteral("00:11")));
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:11"));
}

// Two hundred pages from eight machines.
void TestWebService::twoHundredViewers()
{
    std::vector<std::unique_ptr<BoundPage>> viewers;
    for (int i = 0; i < 200; ++i)
        viewers.push_back(std::make_unique<BoundPage>(QStringLiteral("127.0.0.%1").arg(2 + i / 25), m_service->port(),
                                                      QStringLiteral("/live")));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->connectedPages(), 200, 20000);
    // Published only once all 200 are connected, so that every page gets it as an update sent to
    // all and not as its first face.
    m_source->publish(faceAt(QStringLiteral("01:23")));
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(viewers.begin(), viewers.end(),
                                         [](const auto &v) { return v->lastText == QLatin1String("01:23"); }),
                             20000);
}

void TestWebService::connectionsBeyondTheLimitAreTurnedAway()
{
    // Plain sockets that open and then wait, as idle strangers would, from
    // as many machines as it takes to fill every place. They connect from
    // a thread of their own while the service accepts them on this one.
    std::vector<RawSocket> held(WebService::MaxConnections);
    // Counted in the opener's thread and read in this one, hence atomic.
    std::atomic<int> connected{0};
    const quint16 port = m_service->port();
    std::thread opener([&] {
        for (size_t i = 0; i < held.size(); ++i) {
            const QByteArray from = "127.0.1." + QByteArray::number(1 + int(i) / WebService::MaxConnectionsPerAddress);
            connected += held[i].connectTo(port, from.constData()) ? 1 : 0;
        }
    });
    // Joins on every way out, also when a failed check returns early; a std::thread destroyed
    // while still joinable ends the program. Declared after `held`, it runs before the sockets the
    // thread uses are destroyed.
    const auto joinOpener = qScopeGuard([&opener] { opener.join(); });
    QTRY_VERIFY_WITH_TIMEOUT(connected == WebService::MaxConnections, 10000);
    // A finished connect only means that the kernel took it. The half second lets the service
    // accept them all, so that the check after it would find any that were turned away.
    QTest::qWait(500);
    QVERIFY(std::all_of(held.begin(), held.end(), [](const RawSocket &s) { return s.isOpen(); }));
    RawSocket extra;
    // From an address not used so far, so the limit per address cannot be the reason it is closed.
    // The connect itself succeeds; being turned away shows as a close afterwards.
    QVERIFY(extra.connectTo(port, "127.0.2.1"));
    QTRY_VERIFY_WITH_TIMEOUT(!extra.isOpen(), 5000);
    QVERIFY(std::all_of(held.begin(), held.end(), [](const RawSocket &s) { return s.isOpen(); }));
    // Room is made as soon as a connection ends.
    held.clear();
    // Gives the service time to notice the closed sockets and free their places before the next
    // page asks for one.
    QTest::qWait(200);
    auto v = viewer();
    QTRY_COMPARE_WITH_TIMEOUT(v->lastText(), QStringLiteral("00:00"), 5000);
}

// One machine opening every place it can (slowly sending requests, as in a
// slow-read attack) holds a few of them; the chair's remote and the
// viewers of other machines still come in.
void TestWebService::oneMachineCannotTakeEveryPlace()
{
    std::vector<RawSocket> held(WebService::MaxConnections);
    std::atomic<int> connected{0};
    const quint16 port = m_service->port();
    std::thread opener([&] {
        for (RawSocket &s : held) {
            // All from one address, and started from a thread because the sockets block. The
            // connects succeed even beyond the limit, and the service then closes the surplus, so
            // `connected` still reaches the full number.
            if (s.connectTo(port, "127.0.0.2")) {
                ++connected;
                s.send("GET / HTTP/1.1\r\n"); // refused ones fail here
            }
        }
    });
    const auto joinOpener = qScopeGuard([&opener] { opener.join(); });
    QTRY_VERIFY_WITH_TIMEOUT(connected == WebService::MaxConnections, 10000);
    const auto stillOpen = [&held] {
        return std::count_if(held.begin(), held.end(), [](const RawSocket &s) { return s.isOpen(); });
    };
    // Exactly as many as one address may hold stay open: fewer would mean good connections were
    // dropped, more that the limit does not hold.
    QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), WebService::MaxConnectionsPerAddress, 5000);

    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);
    auto chair = remote();
    QTRY_COMPARE_WITH_TIMEOUT(chair->lastText(), QStringLiteral("00:00"), 5000);
    sendPress(*chair, "StartReset", chair->lastSeq());
    QTRY_COMPARE(pressed.count(), 1);
    BoundPage other(QStringLiteral("127.0.0.3"), port, QStringLiteral("/live"));
    QTRY_COMPARE_WITH_TIMEOUT(other.lastText, QStringLiteral("00:00"), 5000);
    // The places held by the one machine were not taken away to let the others in: there was room
    // for them all along.
    QCOMPARE(stillOpen(), WebService::MaxConnectionsPerAddress);
}

// A page that completes the handshake and then reads nothing more: the
// program's buffer for it stays bounded, the clock's publishing keeps its
// pace, and the other pages keep being served.
void TestWebService::viewerThatNeverReads()
{
    auto reader = viewer();
    QTRY_VERIFY(reader->connected());
    QTcpSocket stuck;
    stuck.connectToHost(Loopback, m_service->port());
    QVERIFY(stuck.waitForConnected(5000));
    stuck.write(QStringLiteral("GET /live HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\nOrigin: %2\r\n\r\n")
                   .arg(m_service->port()).arg(base()).toLatin1());
    QTRY_COMPARE(m_service->connectedPages(), 2);
    // Qt then takes next to nothing from the socket, so the kernel's buffers fill up and after
    // them the service's own queue for this page.
    stuck.setReadBufferSize(1);

    ClockFace f = faceAt(QString());
    f.talkCaption = QString(300, QChar(0x53E3)); // long captions make big faces
    // The two maxima are kept over the whole run, because one slow publish or one high point would
    // be lost in an average.
    qint64 slowest = 0;
    qint64 mostQueued = 0;
    // Ends when the service has dropped the page, or after 20000 faces if it never does, in which
    // case the comparison below fails. The changing number makes every face a new one.
    for (int i = 0; i < 20000 && m_service->connectedPages() == 2; ++i) {
        f.text = QString::number(i);
        QElapsedTimer t;
        t.start();
        m_source->publish(f);
        slowest = std::max(slowest, t.nsecsElapsed());
        mostQueued = std::max(mostQueued, m_service->queuedBytes());
        // The event loop runs only every 50th face: often enough for the reader to be served and
        // the drop to be noticed, while the publishing stays a burst that makes the queue grow.
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QCOMPARE(m_service->connectedPages(), 1);
    // The margin of 64 KiB leaves room for what is queued up to the moment the limit takes effect.
    QVERIFY2(mostQueued < WebService::MaxBacklogBytes + 64 * 1024, qPrintable(QString::number(mostQueued)));
    // 20 million nanoseconds, so no single publish may take 20 ms. A publish that waited for the
    // stuck page would take far longer.
    QVERIFY2(slowest < 20'000'000, qPrintable(QStringLiteral("%1 ns").arg(slowest)));
    m_source->publish(faceAt(QStringLiteral("02:00")));
    QTRY_COMPARE_WITH_TIMEOUT(reader->lastText(), QStringLiteral("02:00"), 10000);
}

// A page that sends pings and reads nothing: the WebSocket answers each one
// by itself, and those answers count against the page's backlog like every
// other byte queued for it.
void TestWebService::pingsOfAPageThatNeverReads()
{
    auto reader = viewer();
    QTRY_VERIFY(reader->connected());
    RawSocket flooder;
    // A small receive buffer, so that the answers nobody reads come to a stop in the service's
    // queue after few bytes.
    QVERIFY(flooder.connectTo(m_service->port(), "127.0.0.1", 4096));
    QVERIFY(flooder.send(QStringLiteral("GET /live HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                                        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                        "Sec-WebSocket-Version: 13\r\nOrigin: %2\r\n\r\n")
                             .arg(m_service->port()).arg(base()).toLatin1()));
    QTRY_COMPARE(m_service->connectedPages(), 2);

    // 16 MiB is the end of the flood if the service never hangs up, so the thread finishes in
    // either case while the service keeps reading.
    constexpr qint64 Flood = 16 * 1024 * 1024;
    std::atomic<bool> done{false};
    // In a thread of its own because send() blocks when the service falls behind, and the service
    // reads on the test's thread.
    std::thread pinger([&] {
        QByteArray pings;
        // A batch is 64 pings of 131 bytes each, 8384 bytes, so the whole flood would take about
        // 2000 sends. The loop ends earlier when a send fails because the service has closed the
        // connection.
        for (int i = 0; i < 64; ++i)
            pings += clientFrame(0x9, QByteArray(125, 'p'));
        for (qint64 sent = 0; sent < Flood && flooder.send(pings); sent += pings.size()) {
        }
        done = true;
    });
    const auto joinPinger = qScopeGuard([&pinger] { pinger.join(); });
    qint64 mostQueued = 0;
    QElapsedTimer t;
    t.start();
    // Runs the event loop without sleeping, so that the queue is measured as often as possible and
    // its highest point is not missed.
    while (!done && m_service->connectedPages() == 2 && t.elapsed() < 20000) {
        mostQueued = std::max(mostQueued, m_service->queuedBytes());
        QCoreApplication::processEvents();
    }
    // The pinger may be done a moment before the service has handled the end of the connection;
    // this gives it the time.
    QTest::qWait(100);
    QCOMPARE(m_service->connectedPages(), 1);
    QVERIFY2(mostQueued < WebService::MaxBacklogBytes + 64 * 1024, qPrintable(QString::number(mostQueued)));
    m_source->publish(faceAt(QStringLiteral("02:30")));
    QTRY_COMPARE(reader->lastText(), QStringLiteral("02:30"));
}

// A page of a foreign name that a name server points at this computer (DNS
// rebinding) is not answered, and no policy names that host.
void TestWebService::foreignHostNamesAreNotServed()
{
    const QByteArray port = QByteArray::number(m_service->port());
    // Written by hand because the Host header has to be the test's choice. Returns just the header
    // of the answer, read while the event loop runs, as the service answers on this thread.
    const auto get = [this](const QByteArray &host) {
        QTcpSocket s;
        s.connectToHost(Loopback, m_service->port());
        s.write("GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        while (!answer.contains("\r\n\r\n") && t.elapsed() < 5000) {
            QTest::qWait(10);
            answer += s.readAll();
        }
        return answer.left(answer.indexOf("\r\n\r\n"));
    };
    QVERIFY(get("127.0.0.1:" + port).startsWith("HTTP/1.1 200"));
    QVERIFY(get("localhost:" + port).startsWith("HTTP/1.1 200"));
    const QByteArray foreign = get("rebound.example:" + port);
    // 421 tells the client that the request was directed at a server that does not answer for this
    // host. The check after it makes sure that the refusal does not repeat the foreign name, in
    // the policy or elsewhere.
    QVERIFY2(foreign.startsWith("HTTP/1.1 421"), foreign.constData());
    QVERIFY2(!foreign.contains("rebound.example"), foreign.constData());

    // The same name stands in Host and Origin, so a check of the one against the other would let
    // it pass. The socket must be refused because the name is not this computer's.
    BoundPage rebound(QStringLiteral("127.0.0.1"), m_service->port(), QStringLiteral("/live"),
                      QStringLiteral("rebound.example:") + QString::fromLatin1(port));
    QTRY_VERIFY_WITH_TIMEOUT(rebound.ended, 5000);
    QVERIFY(rebound.lastText.isEmpty());
    QCOMPARE(m_service->connectedPages(), 0);
    // The counterpart: "localhost" is a name and no address, yet it is this computer's, so the
    // socket opens and the face arrives.
    BoundPage own(QStringLiteral("127.0.0.1"), m_service->port(), QStringLiteral("/live"),
                  QStringLiteral("localhost:") + QString::fromLatin1(port));
    QTRY_COMPARE(own.lastText, QStringLiteral("00:00"));
}

void TestWebService::hostRule_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("own");

    QTest::newRow("an address of this computer") << QByteArray("192.168.1.5:8080") << true;
    QTest::newRow("the same without the port") << QByteArray("192.168.1.5") << true;
    QTest::newRow("the same as IPv4 in IPv6") << QByteArray("[::ffff:192.168.1.5]:8080") << true;
    // This address is not in the machine's list; the whole 127/8 range counts as its own all the
    // same.
    QTest::newRow("any loopback address") << QByteArray("127.0.0.2:8080") << true;
    QTest::newRow("a loopback address as IPv4 in IPv6") << QByteArray("[::ffff:127.0.0.2]:8080") << true;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:8080") << true;
    // The machine's list has the address as fe80::1%1, with its interface, which a browser does
    // not put into the Host header. They have to match without it.
    QTest::newRow("a link-local address, which has no interface in a URL") << QByteArray("[fe80::1]:8080") << true;
    QTest::newRow("localhost") << QByteArray("localhost:8080") << true;
    QTest::newRow("localhost in capitals with the root's dot") << QByteArray("LOCALHOST.:8080") << true;
    QTest::newRow("the host name") << QByteArray("tavrin-pc:8080") << true;
    QTest::newRow("the host name in its domain") << QByteArray("Tavrin-PC.lab.example.org") << true;
    QTest::newRow("the host name on the local link") << QByteArray("tavrin-pc.local:8080") << true;
    QTest::newRow("a foreign name") << QByteArray("rebound.example:8080") << false;
    // This name and the two after it each share a part with the computer's own names, as first
    // label, as ending or as domain, so comparing only a part would let them in.
    QTest::newRow("localhost as a foreign name's first label") << QByteArray("localhost.rebound.example") << false;
    QTest::newRow("a name that ends as the host name") << QByteArray("not-tavrin-pc:8080") << false;
    QTest::newRow("the domain alone") << QByteArray("lab.example.org") << false;
    QTest::newRow("another computer's address") << QByteArray("192.168.1.6:8080") << false;
    // A Host header is a host and perhaps a port. Whatever else a URL may hold, a user or a path,
    // makes it invalid, even around an address that is the computer's own.
    QTest::newRow("a user before this computer's address") << QByteArray("x@192.168.1.5:8080") << false;
    QTest::newRow("a path after it") << QByteArray("192.168.1.5:8080/") << false;
    QTest::newRow("no host") << QByteArray() << false;
}

void TestWebService::hostRule()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, own);
    // The names and addresses are given and not asked of the system, so the result is the same on
    // every computer the test runs on.
    const MachineNames machine{QStringLiteral("tavrin-pc"), QStringLiteral("lab.example.org"),
                               {QHostAddress(QStringLiteral("192.168.1.5")), QHostAddress(QStringLiteral("::1")),
                                QHostAddress(QStringLiteral("fe80::1%1"))}};
    QCOMPARE(isOwnHost(host, machine), own);
}

void TestWebService::bindRule_data()
{
    // `found` stands for what looking up the name would give, and `listen` for the address to be
    // used. A null QHostAddress there means that there is nothing to listen on.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<QHostAddress>>("found");
    QTest::addColumn<QHostAddress>("listen");

    const QList<QHostAddress> none;
    const QHostAddress lan(QStringLiteral("192.168.1.20"));
    const QHostAddress v6Loop(QStringLiteral("::1"));
    const QHostAddress foreign(QStringLiteral("192.0.2.1"));
    QTest::newRow("empty: every address") << "" << none << QHostAddress(QHostAddress::Any);
    QTest::newRow("an address as written") << "192.168.1.20" << none << lan;
    QTest::newRow("an IPv6 address as written") << "::1" << none << v6Loop;
    // Settled without a lookup, so what a name server or a hosts file says about localhost does
    // not matter.
    QTest::newRow("localhost, always loopback") << "localhost" << none << QHostAddress(QHostAddress::LocalHost);
    QTest::newRow("localhost in capitals with the root's dot") << "LocalHost." << none << QHostAddress(QHostAddress::LocalHost);
    // The lookup gave the IPv6 address first; the IPv4 one is taken nonetheless.
    QTest::newRow("a name meaning loopback, IPv4 first") << "loopback" << QList{v6Loop, QHostAddress(QHostAddress::LocalHost)}
                                                          << QHostAddress(QHostAddress::LocalHost);
    QTest::newRow("a name meaning IPv6 loopback only") << "loopback6" << QList{v6Loop} << v6Loop;
    QTest::newRow("the host name, on Debian 127.0.1.1") << "tavrin-pc" << QList{QHostAddress(QStringLiteral("127.0.1.1"))}
                                                         << QHostAddress(QStringLiteral("127.0.1.1"));
    // The first address found belongs to another computer and is passed over for the second. In
    // the row after this one no other is left, and the result is null.
    QTest::newRow("a name of this computer and another") << "tavrin" << QList{foreign, lan} << lan;
    QTest::newRow("a name of another computer") << "elsewhere" << QList{foreign} << QHostAddress();
    QTest::newRow("a name not found") << "not-an-address" << none << QHostAddress();
}

// What the options file's address makes the service listen on: a name is
// looked up (`found`), and only an address of this computer is taken.
void TestWebService::bindRule()
{
    QFETCH(QString, address);
    QFETCH(QList<QHostAddress>, found);
    QFETCH(QHostAddress, listen);
    WebSettings settings;
    settings.address = address;
    const BindRequest request = bindRequest(settings);
    const QList<QHostAddress> own{QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("::1"))};
    // An address, localhost or an empty setting is settled by bindRequest() at once. A row of that
    // sort must have no lookup result, which guards the table itself against a row whose `found`
    // would never be used.
    if (!request.isName()) {
        QVERIFY(found.isEmpty());
        QCOMPARE(request.address, listen);
        return;
    }
    QCOMPARE(request.name, address);
    // For a name the address stays null until the lookup is done, and it is ownAddressAmong() that
    // picks one from what was found.
    QVERIFY(request.address.isNull());
    QCOMPARE(ownAddressAmong(found, own), listen);
}

void TestWebService::idlePagesHearABeat()
{
    auto v = viewer();
    QTRY_COMPARE(v->messages.size(), 1);
    // Nothing is published in between, so the second message can only come from the service's own
    // timer. Three beats allow for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(v->messages.size() >= 2, 3 * WebService::BeatMs);
    QVERIFY(!v->messages.last().contains(QLatin1String("face")));
    // A beat repeats the number of the last face and does not use up a new one, so a press that
    // names the number from a beat still refers to the face on show.
    QCOMPARE(v->lastSeq(), v->messages.first()[QLatin1String("seq")].toInteger());
}

namespace {
// Qt takes a plain function as its message handler, which cannot carry state of its own; hence the
// pointer at file level. It has to be set for as long as keepMessage() is installed.
QStringList *g_logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged->append(message);
}
} // namespace

void TestWebService::secretNeverLogged()
{
    QStringList logged;
    g_logged = &logged;
    // Turns on the debug output of every category, Qt's own networking included, so that the check
    // covers more than the service's own lines.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const QString secret = m_service->remotePath().mid(8);
    {
        // The inner scope ends the pages and the reply while the handler is still in place, so
        // what is logged as they close is caught too.
        auto r = remote();
        QTRY_VERIFY(!r->messages.isEmpty());
        sendPress(*r, "StartReset", r->lastSeq());
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(base() + m_service->remotePath()))));
        QTRY_VERIFY(reply->isFinished());
        // A refused handshake that holds the real secret: the path of a refused request is just
        // what an error line might quote.
        Peer wrong(QStringLiteral("http://evil.example"));
        wrong.open(ws(m_service->remotePath() + QStringLiteral("/live")));
        QTRY_VERIFY(wrong.ended);
    }
    // The handler is taken out before g_logged is cleared, since it writes through that pointer.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_logged = nullptr;
    QVERIFY(!logged.isEmpty()); // the debug output was on
    // Only the secret itself is looked for, without "/remote/" in front, so it would be found in
    // whatever form of address it was logged.
    for (const QString &m : logged)
        QVERIFY2(!m.contains(secret), qPrintable(m));
}

void TestWebService::portInUseIsAMessage()
{
    // A second service on the same clock source, asked to use the port the first one holds. The
    // failure has to come back as text for the user, naming the port and saying that another
    // program has it.
    WebService second(m_source.get());
    const ServeResult r = second.start(Loopback, m_service->port());
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QString::number(m_service->port())));
    QVERIFY(r.error.contains(QStringLiteral("他のプログラム")));
    QVERIFY(!second.isListening());
    // Without a successful start there is no remote address, so none can be shown that would not
    // work.
    QCOMPARE(second.remotePath(), QString());
}

void TestWebService::originRule_data()
{
    // `origin` and `host` are the two headers of one handshake. They agree when scheme, host and
    // port say the same, however it is written.
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("own");

    QTest::newRow("same host and port") << QByteArray("http://192.168.1.5:8080") << QByteArray("192.168.1.5:8080") << true;
    QTest::newRow("host names ignore case") << QByteArray("http://tavrin.local:8080") << QByteArray("Tavrin.LOCAL:8080") << true;
    // 80 is the default port of http, so leaving it out and writing it mean the same.
    QTest::newRow("the default port written or not") << QByteArray("http://tavrin.local") << QByteArray("tavrin.local:80") << true;
    QTest::newRow("IPv6 loopback") << QByteArray("http://[::1]:8080") << QByteArray("[::1]:8080") << true;
    QTest::newRow("another port") << QByteArray("http://192.168.1.5:8081") << QByteArray("192.168.1.5:8080") << false;
    QTest::newRow("another host") << QByteArray("http://192.168.1.6:8080") << QByteArray("192.168.1.5:8080") << false;
    // Host and port agree and only the scheme differs, which makes it another origin.
    QTest::newRow("https") << QByteArray("https://192.168.1.5:8080") << QByteArray("192.168.1.5:8080") << false;
    // An origin consists of scheme, host and port. A path or a user in it makes it invalid, even
    // if the rest is right.
    QTest::newRow("a path after the origin") << QByteArray("http://192.168.1.5:8080/x") << QByteArray("192.168.1.5:8080") << false;
    QTest::newRow("a user in the origin") << QByteArray("http://a@192.168.1.5:8080") << QByteArray("192.168.1.5:8080") << false;
    QTest::newRow("null") << QByteArray("null") << QByteArray("192.168.1.5:8080") << false;
    QTest::newRow("no origin") << QByteArray() << QByteArray("192.168.1.5:8080") << false;
    QTest::newRow("no host") << QByteArray("http://192.168.1.5:8080") << QByteArray() << false;
    QTest::newRow("a host with a path") << QByteArray("http://192.168.1.5:8080") << QByteArray("192.168.1.5:8080/") << false;
}

void TestWebService::originRule()
{
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, host);
    QFETCH(bool, own);
    QCOMPARE(isOwnOrigin(origin, host), own);
}

void TestWebService::secretCompare_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<bool>("same");

    // 22 characters, as long as a real secret. The rows around it are those that go wrong when
    // only a common length is compared: one character less and one character more.
    QTest::newRow("the secret") << QByteArray("abcdefghijklmnopqrstuv") << true;
    QTest::newRow("last character differs") << QByteArray("abcdefghijklmnopqrstuw") << false;
    QTest::newRow("a prefix") << QByteArray("abcdefghijklmnopqrstu") << false;
    QTest::newRow("one character more") << QByteArray("abcdefghijklmnopqrstuvw") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestWebService::secretCompare()
{
    QFETCH(QByteArray, given);
    QFETCH(bool, same);
    QCOMPARE(sameSecret(given, "abcdefghijklmnopqrstuv"), same);
    // Two empty values do not count as the same secret, so a service that has none cannot be
    // matched by a request that gives none.
    QVERIFY(!sameSecret(QByteArray(), QByteArray()));
    QVERIFY(makeSecret() != makeSecret());
}

// ---- the session's programme and the message to the speaker ----

// With nothing attached, pages are sent exactly what they were before.
void TestWebService::nothingOfASessionWithoutOne()
{
    auto v = viewer();
    auto r = remote();
    auto l = lister();
    QTRY_COMPARE(m_service->connectedPages(), 3);
    m_source->publish(faceAt(QStringLiteral("00:01")));
    QTRY_COMPARE(r->lastText(), QStringLiteral("00:01"));
    QTRY_COMPARE(l->lastText(), QStringLiteral("00:01"));
    // QJsonObject gives its keys sorted, so a fixed order can be compared. A page may hear faces
    // and beats and nothing else: no session, message, programme or offer to the remote.
    for (const Peer *p : {v.get(), r.get(), l.get()}) {
        for (const QJsonObject &m : p->messages)
            QVERIFY2(m.keys() == QStringList({"face", "seq"}) || m.keys() == QStringList({"seq"}),
                     QJsonDocument(m).toJson());
    }
}

// Made again when a talk changes, not at a tick; each change once.
void TestWebService::sessionPushedOncePerChange()
{
    attachSession();
    auto v = viewer();
    // The one message sent on connecting; the counts below start from it.
    QTRY_COMPARE(v->of("session").size(), 1);
    QCOMPARE(v->of("session")[0][u"session"][u"current"][u"code"].toString(), QStringLiteral("B-2-01"));
    for (const char *t : {"00:01", "00:02", "00:03"})
        m_source->publish(faceAt(QLatin1String(t)));
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:03"));
    // Two changes directly after one another, without the event loop between them, give two
    // messages: with the first that makes three, none merged.
    QVERIFY(m_session->setCurrent(1));
    QVERIFY(m_session->setCurrent(3));
    QTRY_COMPARE(v->of("session").size(), 3);
    // The face serves as a marker. Messages arrive in the order they were sent, so once this one
    // is in, a surplus session message sent before it would be in as well.
    m_source->publish(faceAt(QStringLiteral("00:04")));
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:04"));
    const QList<QJsonObject> sessions = v->of("session");
    QCOMPARE(sessions.size(), 3);
    QCOMPARE(sessions[1][u"session"][u"current"][u"code"].toString(), QStringLiteral("B-2-02"));
    // The no-show is passed over for the next talk.
    QCOMPARE(sessions[1][u"session"][u"next"][u"code"].toString(), QStringLiteral("B-2-04"));
    // 13:00 plus two talks of 15 minutes; the cancelled one in between adds nothing.
    QCOMPARE(sessions[2][u"session"][u"current"][u"start"].toString(), QStringLiteral("13:30"));
    // Named, though the timer cannot take it.
    QCOMPARE(sessions[2][u"session"][u"next"][u"code"].toString(), QStringLiteral("B-2-05"));

    m_message->show(QStringLiteral("まとめてください"));
    m_message->show(QStringLiteral("まとめてください")); // shown again: flashes again
    m_message->clear();
    // The empty message sent on connecting, the text twice, and the empty one after clear().
    QTRY_COMPARE(v->of("message").size(), 4);
    QStringList texts;
    // Four different serials, although two of the texts are the same: by the serial a page can
    // tell a message shown again from one merely repeated.
    QSet<double> serials;
    for (const QJsonObject &m : v->of("message")) {
        texts << m[u"message"][u"text"].toString();
        serials.insert(m[u"message"][u"serial"].toDouble());
    }
    QCOMPARE(texts, (QStringList{"", "まとめてください", "まとめてください", ""}));
    QCOMPARE(serials.size(), 4);
    QCOMPARE(v->of("session").size(), 3);
}

// A page that connects late is sent what is shown now, and the titles as
// they are: the page sets them as text.
void TestWebService::sessionAndMessageOnConnecting()
{
    attachSession();
    m_message->show(QStringLiteral("質疑に移ってください"));
    auto v = viewer();
    QTRY_VERIFY(!v->of("message").isEmpty());
    QCOMPARE(v->of("message").last()[u"message"][u"text"].toString(), QStringLiteral("質疑に移ってください"));
    QVERIFY(!v->of("session").isEmpty());
    const QJsonObject s = v->of("session").last()[u"session"].toObject();
    QCOMPARE(s[u"loaded"].toBool(), true);
    QCOMPARE(s[u"name"].toString(), QStringLiteral("一般講演 B-2"));
    QCOMPARE(s[u"room"].toString(), QStringLiteral("第 2 会場"));
    const QJsonObject current = s[u"current"].toObject();
    QCOMPARE(current[u"title"].toString(), QStringLiteral(R"(<script>alert("x")</script> & 'q')"));
    QCOMPARE(current[u"presenter"].toString(), QStringLiteral("山田 太郎"));
    QCOMPARE(current[u"start"].toString(), QStringLiteral("13:00"));
    QCOMPARE(s[u"next"][u"title"].toString(), QStringLiteral("液体の中の泡"));
    QVERIFY(v->of("programme").isEmpty()); // the whole list is the list page's
    QVERIFY(v->of("remote").isEmpty());

    // A remote connecting late presses on the face it was sent last, the
    // session and the message after it notwithstanding.
    QSignalSpy pressed(m_service.get(), &WebService::pressRequested);
    // A face with another caption on the first button, published before the remote connects. The
    // press below is made on it and must count as current.
    m_source->publish(faceAt(QStringLiteral("00:00"), QStringLiteral("リセット")));
    auto r = remote();
    QTRY_VERIFY(!r->of("remote").isEmpty());
    // Everything the remote is sent on connecting carries the number of its face, so lastSeq() can
    // be pressed on whichever message came last.
    const double faceSeq = r->of("face").last()[u"seq"].toDouble();
    for (const QJsonObject &m : r->messages)
        QCOMPARE(m[u"seq"].toDouble(), faceSeq);
    sendPress(*r, "StartReset", r->lastSeq());
    QTRY_COMPARE(pressed.count(), 1);
    QVERIFY(r->of("ignored").isEmpty());

    m_session->clear();
    // The default of true makes a missing "loaded" fail the comparison instead of passing for
    // false.
    QTRY_COMPARE(v->of("session").last()[u"session"][u"loaded"].toBool(true), false);
}

void TestWebService::longTextsAreCutOnTheWay_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sent");

    // The limit counts UTF-16 units and includes the ellipsis: one unit too many gives MaxWireText
    // - 1 letters and the ellipsis, MaxWireText units together.
    const QString a199(MaxWireText - 1, QLatin1Char('a'));
    QTest::newRow("as long as allowed") << QString(MaxWireText, QLatin1Char('a')) << QString(MaxWireText, QLatin1Char('a'));
    QTest::newRow("one longer") << QString(MaxWireText + 1, QLatin1Char('a')) << a199 + QChar(0x2026);
    // A character outside the basic plane is two UTF-16 units: never half of it.
    const QString face = QString::fromUcs4(U"😀");
    // The title has MaxWireText + 2 units. A cut that leaves room for the ellipsis would fall
    // between the two halves of the first emoji, so the whole emoji goes and the result is one
    // unit shorter than the limit.
    QTest::newRow("cut inside a surrogate pair") << QString(MaxWireText - 2, QLatin1Char('a')) + face + face
                                                 << QString(MaxWireText - 2, QLatin1Char('a')) + QChar(0x2026);
}

void TestWebService::longTextsAreCutOnTheWay()
{
    QFETCH(QString, title);
    QFETCH(QString, sent);
    // The title is put through the session's message and through the programme's list, which must
    // both cut it in the same way. An index of 0 makes it the current talk.
    SessionFace face;
    face.loaded = true;
    face.current.index = 0;
    face.current.title = title;
    const QJsonObject m = QJsonDocument::fromJson(sessionMessage(face, 1)).object();
    QCOMPARE(m[u"session"][u"current"][u"title"].toString(), sent);
    Programme p;
    Talk t;
    t.title = title;
    t.talkMinutes = 12;
    p.talks = {t};
    const QJsonObject list = QJsonDocument::fromJson(programmeMessage(p, 0, QString())).object();
    QCOMPARE(list[u"programme"][u"talks"][0][u"title"].toString(), sent);
}

void TestWebService::programmePageListsTheSession()
{
    attachSession();
    auto l = lister();
    auto v = viewer();
    QTRY_COMPARE(l->of("programme").size(), 1);
    QVERIFY(!l->of("face").isEmpty());
    // The first talk held and over its time, the second one current.
    m_session->currentStarted();
    // 16:20 is 980 seconds, and the plan of 12 + 3 minutes is 900, so the row shows +1:20.
    m_session->currentEnded(16 * 60 + 20);
    QVERIFY(m_session->setCurrent(1));
    // Each change may bring a list of its own, so the test waits for one in which the second talk
    // is current and then reads the newest.
    QTRY_VERIFY(l->of("programme").last()[u"programme"][u"talks"][1][u"current"].toBool());
    const QJsonObject p = l->of("programme").last()[u"programme"].toObject();
    QCOMPARE(p[u"name"].toString(), QStringLiteral("一般講演 B-2"));
    QCOMPARE(p[u"first"].toInt(), 0);
    QCOMPARE(p[u"total"].toInt(), 5);
    QStringList rows;
    for (const QJsonValue &t : p[u"talks"].toArray()) {
        // A row reads: planned start, actual start, code, presenter, minutes, length, over or
        // under, then current, cancelled and untaken, each empty when it does not apply.
        rows << QStringList{t[u"planned"].toString(), t[u"actual"].toString(), t[u"code"].toString(),
                            t[u"presenter"].toString(), t[u"minutes"].toString(), t[u"length"].toString(),
                            t[u"over"].toString(), t[u"current"].toBool() ? "current" : "",
                            t[u"cancelled"].toBool() ? "cancelled" : "", t[u"untaken"].toString().isEmpty() ? "" : "untaken"}
                    .join(QLatin1Char('|'));
    }
    // The first talk began two minutes late, but the planned times after it stay those of the
    // plan. The last talk is marked as untaken for its 600 minutes.
    QCOMPARE(rows, (QStringList{"13:00|13:02|B-2-01|山田 太郎|12 + 3|16:20|+1:20|||",
                                "13:15||B-2-02|鈴木 一郎|12 + 3|||current||",
                                "13:30||B-2-03|田中 次郎|12 + 3||||cancelled|",
                                "13:30||B-2-04|高橋 三郎|25 + 5|||||",
                                "14:00||B-2-05|伊藤 四郎|600 + 3|||||untaken"}));
    // The markup is sent just as it stands, not escaped: that it does no harm depends on the page
    // setting it as text.
    QCOMPARE(p[u"talks"][0][u"title"].toString(), QStringLiteral(R"(<script>alert("x")</script> & 'q')"));
    // Only the list pages are sent the list.
    QVERIFY(v->of("programme").isEmpty());
    // Not at a tick.
    const qsizetype lists = l->of("programme").size();
    m_source->publish(faceAt(QStringLiteral("00:09")));
    QTRY_COMPARE(l->lastText(), QStringLiteral("00:09"));
    QCOMPARE(l->of("programme").size(), lists);
}

// Far more talks than a session has (a whole conference loaded by
// mistake): the list from just before the current talk, within its bytes.
void TestWebService::programmeTooLongForOneMessage()
{
    Programme p = sessionOfFive();
    const QList<Talk> five = p.talks;
    while (p.talks.size() < 2000)
        p.talks += five;
    // 150 characters of three UTF-8 bytes each are 450 bytes a title, so 2000 talks would need
    // some 900,000 bytes for the titles alone, and the list has to be cut.
    for (Talk &t : p.talks)
        t.title = QString(150, QChar(0x3042));
    const QByteArray m = programmeMessage(p, 1000, QStringLiteral("予定より 6 分遅れ、終了見込み 15:42"));
    // The talks within their bytes, the session's own lines beside them.
    QVERIFY2(m.size() <= MaxListBytes + 2048, qPrintable(QString::number(m.size())));
    // A list larger than the backlog allows would get the very page that asked for it dropped.
    QVERIFY(m.size() < WebService::MaxBacklogBytes);
    const QJsonObject list = QJsonDocument::fromJson(m).object()[u"programme"].toObject();
    QCOMPARE(list[u"total"].toInt(), 2000);
    // The list begins two talks before the current one: 1000 - 2 = 998, which puts the current
    // talk at position 2 of what is sent. `total` still counts all the talks.
    QCOMPARE(list[u"first"].toInt(), 998);
    const QJsonArray talks = list[u"talks"].toArray();
    QVERIFY(talks.size() > 10);
    QVERIFY(talks[2][u"current"].toBool());
    QCOMPARE(list[u"pace"].toString(), QStringLiteral("予定より 6 分遅れ、終了見込み 15:42"));
    // At its end the list ends there.
    const QJsonObject last = QJsonDocument::fromJson(programmeMessage(p, 1999, QString())).object()[u"programme"].toObject();
    // 1999 - 2 = 1997, and only 1997, 1998 and 1999 are left.
    QCOMPARE(last[u"first"].toInt(), 1997);
    QCOMPARE(last[u"talks"].toArray().size(), 3);
}

void TestWebService::overUnder_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Zero has a sign of its own, the plus-minus sign, and the minus is U+2212 and not a hyphen,
    // so a comparison with "-0:01" would fail.
    QTest::newRow("on the plan") << qint64(0) << QStringLiteral("\u00b10:00");
    QTest::newRow("a second over") << qint64(1) << QStringLiteral("+0:01");
    QTest::newRow("a second under") << qint64(-1) << QStringLiteral("\u22120:01");
    // 3725 seconds are 62 * 60 + 5. The minutes go on past 59, with no hours.
    QTest::newRow("over by more than an hour") << qint64(3725) << QStringLiteral("+62:05");
}

void TestWebService::overUnder()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(overUnderText(seconds), text);
}

void TestWebService::remoteNextTalk_data()
{
    // `steps` is how often the window's step is called, `then` the current talk afterwards, and
    // `hint` a part of the refusal's text, empty when the step succeeds.
    QTest::addColumn<RunState>("run");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("then");
    QTest::addColumn<QString>("hint");

    QTest::newRow("ready: to the next talk") << RunState::Ready << 0 << 1 << 1 << "";
    QTest::newRow("ready: over the no-show") << RunState::Ready << 1 << 1 << 3 << "";
    // Only the talk of 600 minutes follows, which cannot be taken. The step is called and fails,
    // so it counts once while the talk stays at 3. In the two rows below the service refuses
    // before calling it, and the count stays 0.
    QTest::newRow("ready at the last talk") << RunState::Ready << 3 << 1 << 3 << "この後に講演はありません。";
    QTest::newRow("running") << RunState::Running << 0 << 0 << 0 << "リセットしてから";
    QTest::newRow("stopped") << RunState::Paused << 0 << 0 << 0 << "リセットしてから";
}

// The next talk goes through the window's own step, in Ready only; a
// refusal is told to the remote that asked.
void TestWebService::remoteNextTalk()
{
    QFETCH(RunState, run);
    QFETCH(int, current);
    QFETCH(int, steps);
    QFETCH(int, then);
    QFETCH(QString, hint);
    attachSession();
    QVERIFY(m_session->setCurrent(current));
    // The caption is made to match the state, as in the window: while the clock runs or is
    // stopped, the first button says Reset.
    ClockFace f = faceAt(QStringLiteral("00:30"), run == RunState::Ready ? QStringLiteral("スタート") : QStringLiteral("リセット"));
    f.run = run;
    m_source->publish(f);
    auto r = remote();
    QTRY_VERIFY(!r->of("remote").isEmpty());
    QCOMPARE(r->of("remote")[0][u"remote"][u"nextTalk"].toBool(), true);
    sendPress(*r, "NextTalk", r->lastSeq());
    // A step that succeeds shows in the session and in a new session message; a refusal shows in
    // the hint, the one thing sent back to wait for.
    if (hint.isEmpty()) {
        QTRY_COMPARE(m_session->current(), then);
        QTRY_COMPARE(r->of("session").last()[u"session"][u"current"][u"code"].toString(),
                     m_session->programme().talks[then].code);
    } else {
        QTRY_COMPARE(r->of("hint").size(), 1);
        QVERIFY2(r->of("hint")[0][u"hint"].toString().contains(hint), qPrintable(r->of("hint")[0][u"hint"].toString()));
    }
    QCOMPARE(m_steps, steps);
    QCOMPARE(m_session->current(), then);
    // A refused step is an ordinary answer and not a breach of the rules, so the remote stays
    // connected.
    QVERIFY(r->connected());
}

void TestWebService::remoteNextTalkOnAStaleFace_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("the chair stepped to another talk") << "talk";
    QTest::newRow("the clock ran and was reset") << "run";
}

// A press made before the current talk changed would skip one; a second
// tap of the same press must not step twice.
void TestWebService::remoteNextTalkOnAStaleFace()
{
    QFETCH(QString, meanwhile);
    attachSession();
    auto r = remote();
    QTRY_VERIFY(!r->of("remote").isEmpty());
    // The number of what the remote shows before anything changes; the press below is made on it.
    const quint64 seen = r->lastSeq();
    if (meanwhile == QLatin1String("talk")) {
        QVERIFY(m_session->setCurrent(1));
    } else {
        ClockFace running = faceAt(QStringLiteral("00:01"), QStringLiteral("リセット"));
        running.run = RunState::Running;
        m_source->publish(running);
        // The clock is back at 00:00 with the same captions as on the face pressed. Comparing
        // captions, as for the other buttons, would call this press current; that the clock ran in
        // between has to be enough to ignore it.
        m_source->publish(faceAt(QStringLiteral("00:00")));
    }
    QTRY_VERIFY(r->lastSeq() > seen);
    const int before = m_session->current();
    sendPress(*r, "NextTalk", seen);
    QTRY_COMPARE(r->of("ignored").size(), 1);
    QCOMPARE(m_steps, 0);
    QCOMPARE(m_session->current(), before);

    // A press on the newest number goes through. The step brings a session message with a higher
    // number, which is what makes the second press on the old one stale.
    const quint64 pressedOn = r->lastSeq();
    sendPress(*r, "NextTalk", pressedOn);
    QTRY_COMPARE(m_steps, 1);
    QTRY_VERIFY(r->lastSeq() > pressedOn); // the new talk's session message
    sendPress(*r, "NextTalk", pressedOn);   // the same tap again
    QTRY_COMPARE(r->of("ignored").size(), 2);
    QCOMPARE(m_steps, 1);
}

void TestWebService::remoteMessage_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a preset") << SpeakerMessage::presets().value(1) << SpeakerMessage::presets().value(1);
    QTest::newRow("free text") << "スライド 12 をもう一度" << "スライド 12 をもう一度";
    QTest::newRow("markup, as text") << R"x(<b onclick="x()">'&'</b>)x" << R"x(<b onclick="x()">'&'</b>)x";
    // Cut at the maximum length, with no ellipsis in its place.
    QTest::newRow("over the length, cut") << QString(SpeakerMessage::MaxLength + 20, QChar(0x3042))
                                          << QString(SpeakerMessage::MaxLength, QChar(0x3042));
    // Each control character becomes a space and the ends are trimmed. The escape character goes
    // the same way and leaves "[2J" as plain text, while the closing line break disappears.
    QTest::newRow("control characters") << "あと\n1\t分\aです\x1b[2J\r\n" << "あと 1 分 です [2J";
    // Nothing but white space is left empty by the trimming, and an empty text takes the message
    // off.
    QTest::newRow("blank only: clears") << " \t " << "";
    QTest::newRow("empty: clears") << "" << "";
}

void TestWebService::remoteMessage()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    attachSession();
    // A message is on show beforehand, so that the rows that clear have something to clear and
    // bring a change that can be waited for.
    m_message->show(QStringLiteral("時間です"));
    auto r = remote();
    auto v = viewer();
    QTRY_VERIFY(!r->of("remote").isEmpty());
    QTRY_VERIFY(!v->of("message").isEmpty());
    // The remote is told the ready-made texts and the longest length by the service, so that its
    // page need not hold copies that could differ.
    const QJsonObject offer = r->of("remote")[0][u"remote"].toObject();
    QCOMPARE(offer[u"presets"].toVariant().toStringList(), SpeakerMessage::presets());
    QCOMPARE(offer[u"maxLength"].toInt(), SpeakerMessage::MaxLength);
    // Built as a JSON object and not pasted together, because the rows hold quotes and control
    // characters that need escaping.
    r->socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{"message", sent}}).toJson(QJsonDocument::Compact)));
    // One message from connecting and one from the change. The viewer's copy is compared as well
    // as the program's own.
    QTRY_COMPARE(v->of("message").size(), 2);
    QCOMPARE(m_message->text(), shown);
    QCOMPARE(v->of("message").last()[u"message"][u"text"].toString(), shown);
    QVERIFY(shown.size() <= SpeakerMessage::MaxLength);
    QVERIFY(std::none_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }));
    QVERIFY(r->connected());
}

void TestWebService::onlyTheRemoteChangesTheSession_data()
{
    // `page` names the kind of page that sends: view, list or remote. The requests of the first
    // two are well formed and refused for the page they come from; those of the remote are refused
    // for what they hold.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("message");

    QTest::newRow("a viewer asking for the next talk") << "view" << R"({"press":"NextTalk","seq":1})";
    QTest::newRow("a viewer showing a message") << "view" << R"({"message":"時間です"})";
    QTest::newRow("a viewer clearing the message") << "view" << R"({"message":""})";
    QTest::newRow("the list asking for the next talk") << "list" << R"({"press":"NextTalk","seq":1})";
    QTest::newRow("the list showing a message") << "list" << R"({"message":"時間です"})";
    QTest::newRow("a remote's message that is no text") << "remote" << R"({"message":["時間です"]})";
    QTest::newRow("a remote's message with a key too many") << "remote" << R"({"message":"時間です","seq":1})";
    QTest::newRow("a remote's next talk on a face never sent") << "remote" << R"({"press":"NextTalk","seq":999})";
}

void TestWebService::onlyTheRemoteChangesTheSession()
{
    QFETCH(QString, page);
    QFETCH(QString, message);
    attachSession();
    m_message->show(QStringLiteral("まとめてください"));
    // Set up after the first message is shown, so a single signal counted would be the sender's
    // doing.
    QSignalSpy messageChanged(m_message.get(), &SpeakerMessage::changed);
    auto bystander = viewer();
    auto sender = page == QLatin1String("view") ? viewer() : page == QLatin1String("list") ? lister() : remote();
    QTRY_COMPARE(m_service->connectedPages(), 2);
    QTRY_VERIFY(!sender->of("message").isEmpty());

    sender->socket.sendTextMessage(message);
    QTRY_VERIFY_WITH_TIMEOUT(sender->ended, 5000);
    // The close code says that the page broke the rules. A press that is only out of date gets
    // "ignored" instead and keeps its connection.
    QCOMPARE(sender->closeCode, int(QWebSocketProtocol::CloseCodePolicyViolated));
    QCOMPARE(m_steps, 0);
    QCOMPARE(m_session->current(), 0);
    QCOMPARE(m_message->text(), QStringLiteral("まとめてください"));
    QCOMPARE(messageChanged.count(), 0);
    QVERIFY(bystander->connected());
    // The sender is gone and the viewer beside it is left.
    QCOMPARE(m_service->connectedPages(), 1);
}

// Without a clock, the service of the organisers' grid serves the grid at
// / and at /overview, and nothing of a clock.
void TestWebService::gridAloneServesNoClock_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("holds");
    QTest::newRow("the grid at /") << "/" << 200 << QByteArray("/overview.js");
    QTest::newRow("the grid at /overview") << "/overview" << 200 << QByteArray("/overview.js");
    QTest::newRow("its script") << "/overview.js" << 200 << QByteArray("textContent");
    QTest::newRow("its style") << "/overview.css" << 200 << QByteArray(".tile");
    QTest::newRow("no clock's script") << "/tavrin.js" << 404 << QByteArray();
    QTest::newRow("no programme") << "/programme" << 404 << QByteArray();
    QTest::newRow("no remote") << "/remote/AAAAAAAAAAAAAAAAAAAAAA" << 404 << QByteArray();
}
void TestWebService::gridAloneServesNoClock()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, holds);
    // Declared before the service, so it is destroyed after it: the service holds a pointer to it.
    GridFeed feed;
    // No clock source makes this a service of the grid alone. The clock's script, the programme
    // and the remote must then be answered as paths that do not exist, not as forbidden ones.
    WebService grid(nullptr);
    grid.attachOverview(&feed);
    QVERIFY(grid.start(Loopback, 0).ok);
    int status = 0;
    const QByteArray body = get(QStringLiteral("http://127.0.0.1:%1%2").arg(grid.port()).arg(path), &status);
    // QTEST compares with the row's own "status" column, so that column needs no QFETCH.
    QTEST(status, "status");
    QVERIFY(body.contains(holds));
}

// A grid page gets the grid when it connects and again only when it
// changed, hears the beat, and what it sends closes it; a clock's socket
// on a service without a clock is refused.
void TestWebService::gridPushedOnlyWhenChanged()
{
    GridFeed feed;
    WebService grid(nullptr);
    grid.attachOverview(&feed);
    QVERIFY(grid.start(Loopback, 0).ok);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(grid.port());
    Peer page(base);
    page.open(QStringLiteral("ws://127.0.0.1:%1/overview/live").arg(grid.port()));
    QTRY_COMPARE(page.of("rooms").size(), 1);
    // Signals a change with the same text. Had it been sent, three grid messages would arrive and
    // the comparison with two below would fail.
    feed.set(feed.text);
    feed.set(R"({"type":"overview","rooms":[{"room":"B"}]})");
    QTRY_COMPARE(page.of("rooms").size(), 2);
    QCOMPARE(page.of("rooms").last()[QLatin1String("rooms")][0][QLatin1String("room")].toString(), QStringLiteral("B"));
    // More messages than grids means that a beat has come, and the grid count must still be 2
    // after it: a beat does not send the grid again.
    QTRY_VERIFY_WITH_TIMEOUT(page.messages.size() > page.of("rooms").size(), 3 * WebService::BeatMs);
    QCOMPARE(page.of("rooms").size(), 2);

    Peer clock(base);
    // The origin is right and the path is one that a service with a clock has; it is refused
    // because there is no clock here.
    clock.open(QStringLiteral("ws://127.0.0.1:%1/live").arg(grid.port()));
    QTRY_VERIFY(clock.ended);
    QVERIFY(clock.of("face").isEmpty());

    // Even an empty object closes the page, since the grid takes no messages at all.
    page.socket.sendTextMessage(QStringLiteral("{}"));
    QTRY_VERIFY(page.ended);
    QCOMPARE(page.closeCode, int(QWebSocketProtocol::CloseCodePolicyViolated));
    QTRY_COMPARE(grid.connectedPages(), 0);
}

// Beside a clock, the grid's pages get nothing of the clock and the
// clock's pages nothing of the grid.
void TestWebService::gridAndClockPagesApart()
{
    GridFeed feed;
    m_service->attachOverview(&feed);
    Peer page(base());
    page.open(ws(QStringLiteral("/overview/live")));
    auto v = viewer();
    QTRY_COMPARE(page.of("rooms").size(), 1);
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:00"));
    // A change on each side, so that both pages have been sent something new when the test looks
    // for what does not belong to them.
    m_source->publish(faceAt(QStringLiteral("00:01")));
    feed.set(R"({"type":"overview","rooms":[]})");
    QTRY_COMPARE(v->lastText(), QStringLiteral("00:01"));
    QTRY_COMPARE(page.of("rooms").size(), 2);
    // Allows a message sent to the wrong page to arrive before its absence is checked.
    QTest::qWait(100);
    QVERIFY(page.of("face").isEmpty());
    QVERIFY(v->of("rooms").isEmpty());
    int status = 0;
    QVERIFY(get(base() + QStringLiteral("/"), &status).contains("/tavrin.js"));
    QVERIFY(get(base() + QStringLiteral("/overview"), &status).contains("/overview.js"));
}

void TestWebService::pagesInEitherLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("script");

    QTest::newRow("the view") << "/" << ":/tavrin/web/index.html" << ":/tavrin/web/tavrin.js";
    QTest::newRow("the remote") << "SECRET" << ":/tavrin/web/index.html" << ":/tavrin/web/tavrin.js";
    QTest::newRow("the programme") << "/programme" << ":/tavrin/web/programme.html" << ":/tavrin/web/programme.js";
    QTest::newRow("the organisers' grid") << "/overview" << ":/tavrin/web/overview.html" << ":/tavrin/web/overview.js";
}

// In Japanese a page is served byte for byte as written; in English with
// lang="en", every text of its HTML translated and its script's texts in
// English beside it, keyed by their Japanese: no Japanese elsewhere.
void TestWebService::pagesInEitherLanguage()
{
    QFETCH(QString, path);
    QFETCH(QString, html);
    QFETCH(QString, script);
    GridFeed feed;
    m_service->attachOverview(&feed);
    if (path == QLatin1String("SECRET"))
        path = m_service->remotePath();
    int status = 0;
    // The file as it is built into the program. It must not be empty, or the comparison would
    // prove nothing.
    const QByteArray written = resourceBytes(html);
    QVERIFY(!written.isEmpty());
    QCOMPARE(get(base() + path, &status), written);
    QCOMPARE(status, 200);

    // The running service changes over with the program: the next request gets English, without a
    // restart.
    const auto japanese = inEnglish();
    const QString page = QString::fromUtf8(get(base() + path, &status));
    QCOMPARE(status, 200);
    // The script's texts stand as JSON in an attribute of the root element. Their quotes are
    // escaped there, so the attribute runs to the next plain quote.
    static const QRegularExpression root(QStringLiteral("<html lang=\"en\" data-texts=\"([^\"]*)\">"));
    const QRegularExpressionMatch m = root.match(page);
    QVERIFY2(m.hasMatch(), qPrintable(page.left(200)));
    QString outside = page;
    // The attribute's keys are Japanese on purpose. It is taken out so that any Japanese found in
    // the rest is a text left untranslated.
    outside.remove(m.capturedStart(1), m.capturedLength(1));
    QVERIFY2(japaneseIn(outside).isEmpty(), qPrintable(japaneseIn(outside)));

    // Starts at -1, so the comparison with 0 fails if scriptTexts() does not set it.
    int unread = -1;
    QStringList texts = scriptTexts(resourceBytes(script), &unread);
    QCOMPARE(unread, 0);
    QVERIFY(!texts.isEmpty());
    const QJsonObject english = QJsonDocument::fromJson(htmlUnescaped(m.captured(1)).toUtf8()).object();
    QStringList keys = english.keys();
    texts.sort();
    keys.sort();
    // Sorted and compared whole, so the test fails both for a text in the script without an
    // English one and for an English one the script no longer uses.
    QCOMPARE(keys, texts);
    for (const QString &text : texts) {
        const QString e = english.value(text).toString();
        QVERIFY2(!e.isEmpty() && japaneseIn(e).isEmpty(), qPrintable(text + QLatin1String(" -> ") + e));
    }
}

void TestWebService::refusalsInEnglish_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    QTest::newRow("a wrong secret") << "GET" << "/remote/AAAAAAAAAAAAAAAAAAAAAA" << 403;
    QTest::newRow("a path that is not there") << "GET" << "/index.php" << 404;
    QTest::newRow("a post") << "POST" << "/" << 405;
}

void TestWebService::refusalsInEnglish()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    const auto japanese = inEnglish();
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(base() + path));
    std::unique_ptr<QNetworkReply> reply(method == QLatin1String("GET") ? net.get(request)
                                                                        : net.post(request, QByteArray("press")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const QString body = QString::fromUtf8(reply->readAll());
    // An empty answer holds no Japanese either; this makes sure that there is a text to judge.
    QVERIFY(body.trimmed().size() > 8);
    QVERIFY2(japaneseIn(body).isEmpty(), qPrintable(body));
}

// What the service tells the user and a remote, in English: the reason it
// cannot start, and why the next talk was not taken.
void TestWebService::messagesInEnglish()
{
    const auto japanese = inEnglish();
    // The same collision as in portInUseIsAMessage(), here for the language of the reason given.
    WebService second(m_source.get());
    const ServeResult r = second.start(Loopback, m_service->port());
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QString::number(m_service->port())) && japaneseIn(r.error).isEmpty(), qPrintable(r.error));

    attachSession();
    ClockFace f = faceAt(QStringLiteral("00:30"), QStringLiteral("Reset"));
    // A running clock is what makes the service refuse the next talk and send the hint.
    f.run = RunState::Running;
    m_source->publish(f);
    auto p = remote();
    QTRY_VERIFY(!p->of("remote").isEmpty());
    p->socket.sendTextMessage(QStringLiteral(R"({"press":"NextTalk","seq":%1})").arg(p->lastSeq()));
    QTRY_COMPARE(p->of("hint").size(), 1);
    const QString hint = p->of("hint").first()[QLatin1String("hint")].toString();
    QVERIFY2(!hint.isEmpty() && japaneseIn(hint).isEmpty(), qPrintable(hint));
}

// A page served in another language than the program's now is told the
// program's, on connecting and when the interface switches: the page then
// loads again. A page in the program's language, or one that names none,
// hears nothing of it until a switch.
void TestWebService::pagesFollowTheLanguage()
{
    attachSession();
    GridFeed feed;
    m_service->attachOverview(&feed);
    const auto open = [this](const QString &path) {
        auto p = std::make_unique<Peer>(base());
        p->open(ws(path));
        return p;
    };
    // All the languages a page was told, in order, so a second notice of the same language would
    // show too.
    const auto languages = [](const Peer &p) {
        QStringList told;
        for (const QJsonObject &m : p.of("language"))
            told << m[QLatin1String("language")].toString();
        return told;
    };
    auto japanese = open(QStringLiteral("/live?lang=ja"));
    auto list = open(QStringLiteral("/programme/live?lang=ja"));
    auto grid = open(QStringLiteral("/overview/live?lang=ja"));
    auto remote = open(m_service->remotePath() + QStringLiteral("/live?lang=ja"));
    auto unnamed = open(QStringLiteral("/live"));
    auto english = open(QStringLiteral("/live?lang=en"));
    // Served in English while the program speaks Japanese, so this page is told on connecting,
    // with no switch needed.
    QTRY_COMPARE(languages(*english), QStringList{QStringLiteral("ja")});
    // Waits until the grid page has more than its first message, so that a notice sent with a beat
    // would have come by now. Only then does it mean something that the pages below were told
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(japanese->messages.size() >= 3 && grid->messages.size() >= 2, 3 * WebService::BeatMs);
    for (Peer *p : {japanese.get(), list.get(), grid.get(), remote.get(), unnamed.get()})
        QVERIFY(languages(*p).isEmpty());

    {
        // A page served in English just after the switch, before a beat.
        const auto back = inEnglish();
        auto current = open(QStringLiteral("/live?lang=en"));
        // One notice each, "en" and no more, although several messages may pass meanwhile. The
        // page that named no language is told as well, because this is a switch.
        for (Peer *p : {japanese.get(), list.get(), grid.get(), remote.get(), unnamed.get()})
            QTRY_COMPARE_WITH_TIMEOUT(languages(*p), QStringList{QStringLiteral("en")}, 3 * WebService::BeatMs);
        // This page came from before the switch but connects after it, so it must be told at once
        // and not wait for the next switch.
        auto late = open(QStringLiteral("/programme/live?lang=ja"));
        QTRY_COMPARE(languages(*late), QStringList{QStringLiteral("en")});
        QVERIFY(!current->of("face").isEmpty());
        QVERIFY(languages(*current).isEmpty());
    }
    // The guard at the end of the block switched back to Japanese, so the page has heard both
    // changes in order.
    QTRY_COMPARE_WITH_TIMEOUT(languages(*japanese), (QStringList{QStringLiteral("en"), QStringLiteral("ja")}),
                              3 * WebService::BeatMs);
    // The service only tells the page and leaves the connection open; loading again is up to the
    // page.
    QVERIFY(!japanese->ended);
}

// The list page's pace line is the session's, which changes on its own
// (here, written again in another language) with nothing else of the
// programme: the list is sent again.
void TestWebService::listFollowsThePaceLine()
{
    attachSession();
    // Begun a minute late: the session knows its pace.
    Programme begun = sessionOfFive();
    // The talk planned for 13:00 began at 13:01. Loading the programme again with that start gives
    // the session a pace, and with it a pace line to show.
    begun.talks[0].actualStart = QDateTime(QDate(2026, 3, 9), QTime(13, 1));
    m_session->load(begun, QStringLiteral("/tmp/programme.csv"));
    auto l = lister();
    QTRY_COMPARE(l->of("programme").size(), 1);
    const auto pace = [&l] { return l->of("programme").last()[QLatin1String("programme")][QLatin1String("pace")].toString(); };
    QVERIFY(!japaneseIn(pace()).isEmpty());
    const auto japanese = inEnglish();
    // Only the language has changed since the first list, neither the talks nor the current one,
    // so the second list is due to the pace line alone.
    QTRY_COMPARE(l->of("programme").size(), 2);
    QVERIFY2(!pace().isEmpty() && japaneseIn(pace()).isEmpty(), qPrintable(pace()));
    // The list has to show the very line the session gives, not one put together elsewhere.
    QCOMPARE(pace(), m_session->face().paceLine);
}

// The service and its clients need no windows, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestWebService)
#include "tst_webservice.moc"
