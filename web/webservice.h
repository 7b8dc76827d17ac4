#pragma once

#include "clockface.h"
#include "session.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class ConnectionGate;
class OverviewFeed;
class HttpFront;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QWebSocket;
class SpeakerMessage;

struct ServeResult
{
    bool ok = false;
    QString error; // for the user, in the interface's language, when not ok
    // The port was the cause (taken, or not allowed): another may do.
    bool portIsTheCause = false;
};

// The clock in a browser. It serves one page that shows what the clock
// source publishes, pushes every new face to each open page at once, and
// takes presses of the two run buttons from a page whose address holds this
// start's secret. A viewer's page has no way to change anything: what it
// sends only closes its own connection.
//
// With a session's programme attached, the page also names the current and
// the next talk and shows the message to the speaker, a second page lists
// the whole session, and the remote can step to the next talk and show or
// clear the message; each is pushed when it changes, never at a tick.
class WebService : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 256;
    // A phone opens a few at once for a page, a monitor's browser a few
    // more for its tabs; one machine cannot take the room's places.
    static constexpr int MaxConnectionsPerAddress = 32;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr qint64 MaxMessageBytes = 512;
    // A connection that is no page's WebSocket and has not completed its
    // request this long after it opened (or after its last answer) is closed.
    static constexpr int RequestDeadlineMs = 10000;
    // A page further behind than this is taken for gone and closed; what
    // counts is every byte queued for it, the answers to its pings included.
    static constexpr qint64 MaxBacklogBytes = 64 * 1024;
    static constexpr int BeatMs = 1000;
    static constexpr int CloseGraceMs = 2000;

    // `source` may be null for a service of the organisers' grid alone: it
    // then serves the grid at / as well, and no clock.
    explicit WebService(ClockSource *source, QObject *parent = nullptr);
    ~WebService() override;

    // The session's programme and the message to the speaker, both owned
    // elsewhere and outliving this service or not; `nextTalk` steps to the
    // next talk by the window's own rules and says whether it did. Any of
    // them may be null. Once, before pages connect.
    void attachProgramme(const Session *session, SpeakerMessage *message, std::function<bool()> nextTalk);

    // The organisers' grid of rooms, owned elsewhere and outliving this
    // service or not: served at /overview, pushed when it changed. Once,
    // before pages connect.
    void attachOverview(OverviewFeed *feed);

    // Many pages from one machine, for a benchmark on loopback; from the
    // next start on.
    void setConnectionsPerAddress(int n) { m_connectionsPerAddress = n; }

    // Listens on address:port (port 0 takes a free one). A fresh secret is
    // made at every start, so an old remote address stops working.
    ServeResult start(const QHostAddress &address, quint16 port);
    void stop();

    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    // Paths of the pages on this service; the remote's carries the secret.
    static QString viewPath();
    static QString programmePath();
    static QString overviewPath();
    QString remotePath() const;

    int connectedPages() const;
    // Bytes written to pages and not yet taken by the network.
    qint64 queuedBytes() const;

signals:
    // A remote holding the secret pressed one of the run buttons on the face
    // it was shown, and that button still has the caption it saw.
    void pressRequested(RunButton button);
    void pagesChanged(int count);

private:
    friend class HttpFront;

    void answer(const QHttpServerRequest &request, QHttpServerResponder &responder);
    bool isRemotePath(QStringView path, QStringView suffix = {}) const;
    void admitPages();
    void admit(QWebSocket *socket);
    bool watchBacklog(QWebSocket *socket);
    void refuse(QWebSocket *socket, int code, const QString &reason);
    void onMessage(QWebSocket *socket, const QString &message);
    void onPress(QWebSocket *socket, RunButton button, quint64 seq);
    void onNextTalk(QWebSocket *socket, quint64 seq);
    void onSpeakerText(const QString &text);
    QString whyNoNextTalk() const;
    void drop(QWebSocket *socket);
    void forget(QWebSocket *socket);
    void send(QWebSocket *socket, const QString &text);
    void broadcast(const QByteArray &message);
    void broadcastToLists(const QByteArray &message);
    void onFace(const ClockFace &face);
    void onSession(const SessionFace &face);
    void onProgramme();
    void onSpeakerMessage(const QString &text, quint64 serial);
    void onOverview();
    void tellLanguage(QWebSocket *socket);
    void followLanguage();
    void beat();

    ClockSource *m_source;
    std::unique_ptr<HttpFront> m_http;
    ConnectionGate *m_gate = nullptr;
    int m_connectionsPerAddress = MaxConnectionsPerAddress;
    QByteArray m_secret;
    QList<QWebSocket *> m_pages;
    // The pages among them that list the whole session.
    QList<QWebSocket *> m_lists;
    QTimer m_beat;
    QElapsedTimer m_sinceSent;
    QByteArray m_lastFace;
    quint64 m_seq = 0;
    // The face from which each button has had its present caption.
    quint64 m_caption1Since = 0;
    quint64 m_caption3Since = 0;
    QString m_caption1;
    QString m_caption3;
    RunState m_run = RunState::Ready;
    quint64 m_runSince = 0;

    QPointer<const Session> m_session;
    QPointer<SpeakerMessage> m_message;
    std::function<bool()> m_nextTalk;
    SessionFace m_lastSession;
    QByteArray m_lastList;
    // The face from which the current talk has been the present one.
    quint64 m_talkSince = 0;
    TalkSummary m_talk;

    QPointer<OverviewFeed> m_overview;
    // The pages that show the grid of rooms; they get nothing of the clock.
    QList<QWebSocket *> m_overviews;
    QByteArray m_lastOverview;

    // The language the pages are served in now.
    QString m_language;
};
