#include "webservice.h"

#include "connectiongate.h"
#include "faceformat.h"
#include "origin.h"
#include "overviewfeed.h"
#include "pagetexts.h"
#include "secret.h"
#include "sessionformat.h"
#include "speakermessage.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>

#include <cmath>
#include <optional>

namespace {

const QString LivePath = QStringLiteral("/live");
const QString ProgrammeLivePath = QStringLiteral("/programme/live");
const QString OverviewLivePath = QStringLiteral("/overview/live");
const QString RemotePrefix = QStringLiteral("/remote/");

using Status = QHttpServerResponder::StatusCode;

// A page (HTML) names its script, whose texts it is served with in the
// interface's language; the script's file name is the context of its texts.
struct Asset
{
    const char *path;
    const char *resource;
    const char *mimeType;
    const char *script = nullptr;
    const char *context = nullptr;
};

constexpr Asset Assets[] = {
    {"/", ":/tavrin/web/index.html", "text/html; charset=utf-8", ":/tavrin/web/tavrin.js", "tavrin"},
    {"/tavrin.css", ":/tavrin/web/tavrin.css", "text/css; charset=utf-8"},
    {"/tavrin.js", ":/tavrin/web/tavrin.js", "text/javascript; charset=utf-8"},
    {"/programme", ":/tavrin/web/programme.html", "text/html; charset=utf-8", ":/tavrin/web/programme.js", "programme"},
    {"/programme.css", ":/tavrin/web/programme.css", "text/css; charset=utf-8"},
    {"/programme.js", ":/tavrin/web/programme.js", "text/javascript; charset=utf-8"},
};

// The organisers' grid, served beside the clock's pages when attached.
constexpr Asset OverviewAssets[] = {
    {"/overview", ":/tavrin/web/overview.html", "text/html; charset=utf-8", ":/tavrin/web/overview.js", "overview"},
    {"/overview.css", ":/tavrin/web/overview.css", "text/css; charset=utf-8"},
    {"/overview.js", ":/tavrin/web/overview.js", "text/javascript; charset=utf-8"},
};

QByteArray resource(const char *name)
{
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In the interface's language at the moment of the request.
QByteArray content(const Asset &a)
{
    const QByteArray bytes = resource(a.resource);
    return a.script ? pageInLanguage(bytes, resource(a.script), a.context) : bytes;
}

// The language a page was served in, as its WebSocket's address names it
// (empty for a client that names none).
QString languageOfPage(const QWebSocket *socket)
{
    return QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("lang"));
}

// Some browsers (older Safari) do not count ws: as the page's own origin,
// so the socket's address is named as well, when the Host is this
// computer's and a plain one.
QByteArray contentPolicy(const QHttpServerRequest &request, bool ownHost)
{
    static const QRegularExpression plainHost(
        QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    const QByteArray host = request.value("host");
    QByteArray connect = "'self'";
    if (ownHost && plainHost.match(QString::fromLatin1(host)).hasMatch())
        connect += " ws://" + host;
    return "default-src 'none'; script-src 'self'; style-src 'self'; connect-src " + connect
        + "; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// Everything the service answers is its own: no frames around it, no script
// or style from elsewhere, no address (and so no secret) handed on.
void reply(const QHttpServerRequest &request, QHttpServerResponder &responder, Status status,
           const QByteArray &mimeType, const QByteArray &body, bool ownHost = true)
{
    responder.write(body,
                    {{"Content-Type", mimeType},
                     {"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"X-Frame-Options", "DENY"},
                     {"Content-Security-Policy", contentPolicy(request, ownHost)}},
                    status);
}

void replyText(const QHttpServerRequest &request, QHttpServerResponder &responder, Status status,
               const QString &text, bool ownHost = true)
{
    reply(request, responder, status, "text/plain; charset=utf-8", text.toUtf8(), ownHost);
}

// What a remote may ask: a press of a button on the face it was shown,
// {"press":"StartReset","seq":12} (or "StopContinue", or "NextTalk" for the
// programme's next talk), or a message to the speaker, {"message":"まとめてください"}
// (an empty one clears it).
struct Request
{
    enum Kind { Press, NextTalk, Say };
    Kind kind = Press;
    RunButton button = RunButton::StartReset;
    quint64 seq = 0;
    QString text;
};

std::optional<quint64> faceNumber(const QJsonValue &seq)
{
    if (!seq.isDouble())
        return std::nullopt;
    const double n = seq.toDouble();
    if (n < 0 || n != std::floor(n) || n > 9007199254740992.0)
        return std::nullopt;
    return quint64(n);
}

std::optional<Request> parseRequest(const QString &message)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue say = o.value(QLatin1String("message"));
    if (o.size() == 1 && say.isString())
        return Request{Request::Say, RunButton::StartReset, 0, say.toString()};
    const QJsonValue press = o.value(QLatin1String("press"));
    const std::optional<quint64> seq = faceNumber(o.value(QLatin1String("seq")));
    if (o.size() != 2 || !press.isString() || !seq)
        return std::nullopt;
    if (press.toString() == QLatin1String("StartReset"))
        return Request{Request::Press, RunButton::StartReset, *seq, {}};
    if (press.toString() == QLatin1String("StopContinue"))
        return Request{Request::Press, RunButton::StopContinue, *seq, {}};
    if (press.toString() == QLatin1String("NextTalk"))
        return Request{Request::NextTalk, RunButton::StartReset, *seq, {}};
    return std::nullopt;
}

QLoggingCategory::CategoryFilter g_otherFilter = nullptr;

// Qt's HTTP and WebSocket servers write whole request addresses, the
// remote's secret among them, into their debug output. Whatever logging
// rules the user sets, their debug and info messages stay off.
void quietServers(QLoggingCategory *category)
{
    if (g_otherFilter)
        g_otherFilter(category);
    const QLatin1String name(category->categoryName());
    if (name.startsWith(QLatin1String("qt.httpserver")) || name.startsWith(QLatin1String("qt.websockets"))) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

void keepServersQuiet()
{
    static const bool installed = [] {
        g_otherFilter = QLoggingCategory::installFilter(quietServers);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// Qt's HTTP server, with every request handed to the service.
class HttpFront : public QAbstractHttpServer
{
public:
    explicit HttpFront(WebService *service) : m_service(service) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // The server hands an upgrade to its WebSocket side after this; an
        // answer written here would go out before the handshake.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
        QHttpServerResponder responder = makeResponder(request, socket);
        m_service->answer(request, responder);
        return true;
    }
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        handleRequest(request, socket);
    }

private:
    WebService *m_service;
};

WebService::WebService(ClockSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    keepServersQuiet();
    m_beat.setInterval(BeatMs);
    connect(&m_beat, &QTimer::timeout, this, &WebService::beat);
    if (m_source) {
        connect(m_source, &ClockSource::changed, this, &WebService::onFace);
        onFace(m_source->face());
    }
}

WebService::~WebService()
{
    stop();
}

void WebService::attachProgramme(const Session *session, SpeakerMessage *message, std::function<bool()> nextTalk)
{
    m_session = session;
    m_message = message;
    m_nextTalk = session ? std::move(nextTalk) : nullptr;
    if (session) {
        connect(session, &Session::faceChanged, this, &WebService::onSession);
        connect(session, &Session::programmeChanged, this, &WebService::onProgramme);
        onSession(session->face());
        onProgramme();
    }
    if (message) {
        connect(message, &SpeakerMessage::changed, this, &WebService::onSpeakerMessage);
        onSpeakerMessage(message->text(), message->serial());
    }
}

void WebService::attachOverview(OverviewFeed *feed)
{
    m_overview = feed;
    if (feed) {
        connect(feed, &OverviewFeed::changed, this, &WebService::onOverview);
        onOverview();
    }
}

ServeResult WebService::start(const QHostAddress &address, quint16 port)
{
    stop();
    auto gate = new ConnectionGate({MaxConnections, m_connectionsPerAddress, MaxRequestBytes, RequestDeadlineMs});
    if (!gate->listen(address, port)) {
        const QAbstractSocket::SocketError error = gate->serverError();
        delete gate;
        switch (error) {
        case QAbstractSocket::AddressInUseError:
            return {false, tr("ポート %1 は他のプログラムが使っているため、ブラウザ表示を始められませんでした。").arg(port), true};
        case QAbstractSocket::SocketAccessError:
            return {false, tr("ポート %1 を使う権限がないため、ブラウザ表示を始められませんでした。1024 以上の番号を指定してください。").arg(port), true};
        case QAbstractSocket::SocketAddressNotAvailableError:
            return {false, tr("アドレス %1 はこのコンピューターにないため、ブラウザ表示を始められませんでした。").arg(address.toString())};
        default:
            return {false, tr("ブラウザ表示を始められませんでした（ポート %1）。").arg(port)};
        }
    }
    m_secret = makeSecret();
    m_http = std::make_unique<HttpFront>(this);
    m_gate = gate;
    m_gate->setParent(m_http.get());
    m_http->bind(m_gate);
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &WebService::admitPages);
    m_language = pageLanguage();
    m_sinceSent.start();
    m_beat.start();
    return {true, QString()};
}

void WebService::stop()
{
    m_beat.stop();
    const QList<QWebSocket *> pages = m_pages;
    for (QWebSocket *p : pages)
        drop(p);
    m_http.reset();
    m_gate = nullptr;
    m_secret.clear();
}

bool WebService::isListening() const
{
    return m_gate && m_gate->isListening();
}

quint16 WebService::port() const
{
    return isListening() ? m_gate->serverPort() : 0;
}

QHostAddress WebService::address() const
{
    return isListening() ? m_gate->serverAddress() : QHostAddress();
}

QString WebService::viewPath()
{
    return QStringLiteral("/");
}

QString WebService::programmePath()
{
    return QStringLiteral("/programme");
}

QString WebService::overviewPath()
{
    return QStringLiteral("/overview");
}

QString WebService::remotePath() const
{
    return m_secret.isEmpty() ? QString() : RemotePrefix + QString::fromLatin1(m_secret);
}

int WebService::connectedPages() const
{
    return int(m_pages.size());
}

qint64 WebService::queuedBytes() const
{
    qint64 sum = 0;
    for (const QWebSocket *p : m_pages)
        sum += p->bytesToWrite();
    return sum;
}

bool WebService::isRemotePath(QStringView path, QStringView suffix) const
{
    if (!path.startsWith(RemotePrefix) || !path.endsWith(suffix))
        return false;
    const QStringView given = path.mid(RemotePrefix.size(), path.size() - RemotePrefix.size() - suffix.size());
    return sameSecret(given.toLatin1(), m_secret);
}

// ---- pages over HTTP ----

void WebService::answer(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    ConnectionGate::answered(responder.socket());
    if (!isOwnHost(request.value("host"), MachineNames::ofThisComputer())) {
        replyText(request, responder, Status::MisdirectedRequest,
                  tr("このコンピューターの名前かアドレスで開いてください。") + QLatin1Char('\n'), false);
        return;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        replyText(request, responder, Status::MethodNotAllowed, tr("このページは表示のみです。") + QLatin1Char('\n'));
        return;
    }
    const QString path = request.url().path();
    if (m_overview) {
        for (const Asset &a : OverviewAssets) {
            if (path == QLatin1String(a.path) || (!m_source && path == viewPath() && a.path == overviewPath())) {
                reply(request, responder, Status::Ok, a.mimeType, content(a));
                return;
            }
        }
    }
    if (!m_source) {
        replyText(request, responder, Status::NotFound, tr("ページが見つかりません。") + QLatin1Char('\n'));
        return;
    }
    if (path.startsWith(RemotePrefix)) {
        if (!isRemotePath(path)) {
            replyText(request, responder, Status::Forbidden,
                      tr("このリモート操作のアドレスは無効です。タイマーの画面に出ている"
                         "新しいアドレス（QR コード）を開いてください。")
                          + QLatin1Char('\n'));
            return;
        }
        reply(request, responder, Status::Ok, Assets[0].mimeType, content(Assets[0]));
        return;
    }
    for (const Asset &a : Assets) {
        if (path == QLatin1String(a.path)) {
            reply(request, responder, Status::Ok, a.mimeType, content(a));
            return;
        }
    }
    replyText(request, responder, Status::NotFound, tr("ページが見つかりません。") + QLatin1Char('\n'));
}

// ---- pages over WebSocket ----

void WebService::admitPages()
{
    while (m_http && m_http->hasPendingWebSocketConnections())
        admit(m_http->nextPendingWebSocketConnection().release());
}

void WebService::admit(QWebSocket *socket)
{
    // Whatever the beat has not seen yet: told to the pages there before.
    followLanguage();
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    if (!watchBacklog(socket)) {
        drop(socket);
        return;
    }
    const QByteArray host = socket->request().rawHeader("Host");
    if (!isOwnHost(host, MachineNames::ofThisComputer())) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("host"));
        return;
    }
    if (!isOwnOrigin(socket->origin().toLatin1(), host)) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("origin"));
        return;
    }
    const QString path = socket->requestUrl().path();
    if (path == OverviewLivePath && m_overview) {
        m_pages.append(socket);
        m_overviews.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket] {
            refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("read-only"));
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
            refuse(socket, QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("text only"));
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        send(socket, QString::fromUtf8(m_lastOverview));
        tellLanguage(socket);
        emit pagesChanged(int(m_pages.size()));
        return;
    }
    if (!m_source) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("address"));
        return;
    }
    const bool remote = isRemotePath(path, LivePath);
    const bool list = path == ProgrammeLivePath;
    if (!remote && !list && path != LivePath) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("address"));
        return;
    }
    m_pages.append(socket);
    if (list)
        m_lists.append(socket);
    if (remote) {
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &m) { onMessage(socket, m); });
    } else {
        // A viewer has nothing to say: whatever it sends ends its connection.
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket] {
            refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("read-only"));
        });
    }
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        refuse(socket, QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("text only"));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    send(socket, QString::fromUtf8(m_lastFace));
    // Numbered as the face just sent, so the page's last number stays the
    // face it shows.
    if (m_session)
        send(socket, QString::fromUtf8(sessionMessage(m_lastSession, m_seq)));
    if (m_message)
        send(socket, QString::fromUtf8(speakerMessageMessage(m_message->text(), m_message->serial(), m_seq)));
    if (list && !m_lastList.isEmpty())
        send(socket, QString::fromUtf8(m_lastList));
    if (remote && (m_session || m_message))
        send(socket, QString::fromUtf8(remoteMessage(m_message ? SpeakerMessage::presets() : QStringList(),
                                                     m_message ? SpeakerMessage::MaxLength : 0,
                                                     bool(m_nextTalk), m_seq)));
    tellLanguage(socket);
    emit pagesChanged(int(m_pages.size()));
}

// The WebSocket answers a ping by itself, past send(): what a page that
// pings and never reads makes it queue is looked at after each read.
bool WebService::watchBacklog(QWebSocket *socket)
{
    // A read takes at most this much, so no read queues much more than that.
    socket->setReadBufferSize(4 * MaxMessageBytes);
    QTcpSocket *connection = m_gate ? m_gate->connectionFrom(socket->peerAddress(), socket->peerPort()) : nullptr;
    if (!connection)
        return false;
    // Also while a refused page has its grace to close the connection.
    connect(connection, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket->bytesToWrite() > MaxBacklogBytes)
            drop(socket);
    });
    return true;
}

void WebService::refuse(QWebSocket *socket, int code, const QString &reason)
{
    forget(socket);
    // The closing handshake tells the page why; one that does not answer it
    // is cut off.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

void WebService::drop(QWebSocket *socket)
{
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

void WebService::forget(QWebSocket *socket)
{
    socket->disconnect(this);
    m_lists.removeOne(socket);
    m_overviews.removeOne(socket);
    const bool was = m_pages.removeOne(socket);
    if (was)
        emit pagesChanged(int(m_pages.size()));
}

void WebService::onMessage(QWebSocket *socket, const QString &message)
{
    const std::optional<Request> request = parseRequest(message);
    // A face that was never sent cannot have been pressed on; what this
    // view does not offer cannot have been asked for.
    const bool offered = request
        && (request->kind == Request::Press || (request->kind == Request::NextTalk && m_nextTalk)
            || (request->kind == Request::Say && m_message));
    if (!offered || request->seq > m_seq) {
        refuse(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad press"));
        return;
    }
    switch (request->kind) {
    case Request::Press:
        onPress(socket, request->button, request->seq);
        break;
    case Request::NextTalk:
        onNextTalk(socket, request->seq);
        break;
    case Request::Say:
        onSpeakerText(request->text);
        break;
    }
}

void WebService::onPress(QWebSocket *socket, RunButton button, quint64 seq)
{
    // A press made on a face where the button had another caption would now
    // mean something else (Reset instead of Start): it does nothing.
    const quint64 since = button == RunButton::StartReset ? m_caption1Since : m_caption3Since;
    if (seq < since) {
        send(socket, QString::fromUtf8(ignoredMessage(m_seq)));
        return;
    }
    emit pressRequested(button);
}

// Made on a face with another current talk, the step would skip one; made
// on another run state, it was never meant for this one.
void WebService::onNextTalk(QWebSocket *socket, quint64 seq)
{
    if (seq < std::max(m_talkSince, m_runSince)) {
        send(socket, QString::fromUtf8(ignoredMessage(m_seq)));
        return;
    }
    if (m_run != RunState::Ready || !m_session) {
        send(socket, QString::fromUtf8(hintMessage(whyNoNextTalk(), m_seq)));
        return;
    }
    // The window's step may open a warning box; it runs from the event loop,
    // not inside the socket's reading, and the page may be gone after it.
    QMetaObject::invokeMethod(this, [this, page = QPointer<QWebSocket>(socket)] {
        if (m_nextTalk && !m_nextTalk() && page && m_pages.contains(page))
            send(page, QString::fromUtf8(hintMessage(whyNoNextTalk(), m_seq)));
    }, Qt::QueuedConnection);
}

QString WebService::whyNoNextTalk() const
{
    if (!m_session || !m_session->isLoaded())
        return tr("プログラムが読み込まれていません。");
    if (m_run != RunState::Ready)
        return tr("講演の切り替えは、リセットしてからできます。");
    if (m_session->nextIndex() < 0)
        return tr("この後に講演はありません。");
    return tr("次の講演に進めませんでした。タイマーの画面を確かめてください。");
}

// The text is cleaned again here: what a page sends is never trusted to be
// what its own field allowed.
void WebService::onSpeakerText(const QString &text)
{
    if (!m_message)
        return;
    if (SpeakerMessage::cleaned(text).isEmpty())
        m_message->clear();
    else
        m_message->show(text);
}

void WebService::send(QWebSocket *socket, const QString &text)
{
    if (socket->bytesToWrite() > MaxBacklogBytes) {
        drop(socket);
        return;
    }
    socket->sendTextMessage(text);
}

// To the pages of the clock; the grid's pages get nothing of it.
void WebService::broadcast(const QByteArray &message)
{
    m_sinceSent.restart();
    const QString text = QString::fromUtf8(message);
    const QList<QWebSocket *> pages = m_pages;
    for (QWebSocket *p : pages) {
        if (!m_overviews.contains(p))
            send(p, text);
    }
}

void WebService::broadcastToLists(const QByteArray &message)
{
    const QString text = QString::fromUtf8(message);
    const QList<QWebSocket *> lists = m_lists;
    for (QWebSocket *p : lists)
        send(p, text);
}

void WebService::onFace(const ClockFace &face)
{
    ++m_seq;
    if (face.run != m_run) {
        m_run = face.run;
        m_runSince = m_seq;
    }
    if (face.caption1 != m_caption1) {
        m_caption1 = face.caption1;
        m_caption1Since = m_seq;
    }
    if (face.caption3 != m_caption3) {
        m_caption3 = face.caption3;
        m_caption3Since = m_seq;
    }
    m_lastFace = faceMessage(face, m_seq);
    broadcast(m_lastFace);
}

void WebService::onSession(const SessionFace &face)
{
    ++m_seq;
    if (!(face.current == m_talk)) {
        m_talk = face.current;
        m_talkSince = m_seq;
    }
    const bool newPace = face.paceLine != m_lastSession.paceLine;
    m_lastSession = face;
    broadcast(sessionMessage(face, m_seq));
    // The list page shows the pace line too, which can change alone (written
    // again in another language) with nothing else of the programme.
    if (newPace)
        onProgramme();
}

// The table is made again when anything of the programme changed, and sent
// only when what the list page shows did.
void WebService::onProgramme()
{
    if (!m_session)
        return;
    const QByteArray list = programmeMessage(m_session->programme(), m_session->current(),
                                             m_session->face().paceLine);
    if (list == m_lastList)
        return;
    m_lastList = list;
    broadcastToLists(m_lastList);
}

void WebService::onSpeakerMessage(const QString &text, quint64 serial)
{
    broadcast(speakerMessageMessage(text, serial, m_seq));
}

void WebService::onOverview()
{
    if (!m_overview)
        return;
    const QByteArray message = m_overview->message();
    if (message == m_lastOverview)
        return;
    m_lastOverview = message;
    const QString text = QString::fromUtf8(message);
    const QList<QWebSocket *> pages = m_overviews;
    for (QWebSocket *p : pages)
        send(p, text);
}

// A page served in another language than the one of now loads again.
void WebService::tellLanguage(QWebSocket *socket)
{
    const QString served = languageOfPage(socket);
    if (!served.isEmpty() && served != m_language)
        send(socket, QString::fromUtf8(languageMessage(m_language, m_seq)));
}

// The pages' language is the one of the catalogues installed (see
// pagetexts.h), which this service, in Qt Core alone, is told nothing of:
// the beat looks it up, once a second.
void WebService::followLanguage()
{
    const QString language = pageLanguage();
    if (language == m_language)
        return;
    m_language = language;
    const QString message = QString::fromUtf8(languageMessage(m_language, m_seq));
    const QList<QWebSocket *> pages = m_pages;
    for (QWebSocket *p : pages)
        send(p, message);
}

// Every page hears at least once a second that the program is there; the
// grid's pages at every beat, for their pushes do not follow the clock.
void WebService::beat()
{
    followLanguage();
    const QByteArray beat = beatMessage(m_seq);
    if (m_sinceSent.elapsed() >= BeatMs - 100)
        broadcast(beat);
    const QString text = QString::fromUtf8(beat);
    const QList<QWebSocket *> pages = m_overviews;
    for (QWebSocket *p : pages)
        send(p, text);
}
