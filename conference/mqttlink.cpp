#include "mqttlink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

bool LinkStatus::operator==(const LinkStatus &o) const
{
    return state == o.state && detail == o.detail && nextTryInMs == o.nextTryInMs;
}

namespace {

using Clock = std::chrono::steady_clock;

// Never the whole queue of a flood at once: what the caller has not taken
// yet is held here, at most this much of it.
constexpr qint64 MaxPendingBytes = 4 * 1024 * 1024;

void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// What the chair reads of a failure is put into words when it is shown, in
// the interface's language of that moment, so that a link that failed
// before the chair switched language says why in the new one. A wording
// holds values only (never the runner), and runs on the caller's thread.
using Wording = std::function<QString()>;

Wording said(const char *text)
{
    return [text] { return QCoreApplication::translate("MqttLink", text); };
}

QString serverName(const QString &name, quint16 port)
{
    const QString host = name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name;
    return QCoreApplication::translate("MqttLink", "本部のサーバー %1:%2").arg(host, QString::number(port));
}

QString errnoText(int e)
{
    switch (e) {
    case ECONNREFUSED:
        return QCoreApplication::translate("MqttLink", "接続を拒否されました");
    case ETIMEDOUT:
        return QCoreApplication::translate("MqttLink", "時間内に応答がありませんでした");
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return QCoreApplication::translate("MqttLink", "そのアドレスに届きません");
    case ENETUNREACH:
    case ENETDOWN:
        return QCoreApplication::translate("MqttLink", "ネットワークにつながっていません");
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
        return QCoreApplication::translate("MqttLink", "接続を切られました");
    case EADDRNOTAVAIL:
        return QCoreApplication::translate("MqttLink", "そのアドレスは使えません");
    default:
        return QCoreApplication::translate("MqttLink", "通信の誤り: %1").arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

QString reasonCodeText(int rc)
{
    switch (rc) {
    case MQTT_RC_NOT_AUTHORIZED:
        return QCoreApplication::translate("MqttLink", "権限がありません");
    case MQTT_RC_TOPIC_NAME_INVALID:
    case MQTT_RC_TOPIC_FILTER_INVALID:
        return QCoreApplication::translate("MqttLink", "トピック名が正しくありません");
    case MQTT_RC_QUOTA_EXCEEDED:
        return QCoreApplication::translate("MqttLink", "量の上限を超えました");
    case MQTT_RC_PACKET_TOO_LARGE:
        return QCoreApplication::translate("MqttLink", "大きすぎます");
    case MQTT_RC_SERVER_BUSY:
        return QCoreApplication::translate("MqttLink", "サーバーが混み合っています");
    case MQTT_RC_SERVER_UNAVAILABLE:
        return QCoreApplication::translate("MqttLink", "サーバーが受け付けていません");
    case MQTT_RC_SERVER_SHUTTING_DOWN:
        return QCoreApplication::translate("MqttLink", "サーバーが停止するところです");
    case MQTT_RC_SESSION_TAKEN_OVER:
        return QCoreApplication::translate("MqttLink", "同じクライアント ID の別の接続に置き換えられました");
    case MQTT_RC_KEEP_ALIVE_TIMEOUT:
        return QCoreApplication::translate("MqttLink", "サーバーへの応答が遅れました");
    default:
        return QCoreApplication::translate("MqttLink", "理由コード 0x%1").arg(rc, 2, 16, QLatin1Char('0'));
    }
}

// How one try at the broker ended.
struct Outcome
{
    enum Kind { Stopped, Lost, Refused, TlsFailed } kind = Lost;
    Wording detail;         // Refused, TlsFailed: the whole text; Lost: the reason
    bool wasConnected = false;
};

struct Pending
{
    QByteArray payload;
    bool retained = false;
};

} // namespace

// What the caller's thread and the link's thread share. The link's thread
// holds it through a shared_ptr of its own, so that a thread left behind in
// a name look-up finds it still there; `owner` is cleared (under `mutex`)
// before the link goes away, and nothing is posted to it after that.
struct MqttLink::Thread
{
    LinkOptions options;
    quint64 generation = 0;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<quint64> *dropped = nullptr;
    std::atomic<quint64> *refusedCount = nullptr;
    std::shared_ptr<std::atomic<quint64>[]> counters; // [0] dropped, [1] refused

    std::mutex mutex;
    MqttLink *owner = nullptr;
    // Newest payload per topic, not yet handed to the library; insertion
    // order is kept so that the first publication goes out first.
    std::vector<QString> outOrder;
    QHash<QString, Pending> outbox;
    // Set by publish() when it wakes the thread, cleared when the thread
    // looks at the outbox: one wake-up for a run of publications.
    bool outboxWoken = false;
    // Received and not yet taken by the caller.
    std::vector<QString> inOrder;
    QHash<QString, QByteArray> inbox;
    qint64 inBytes = 0;

    // The caller's thread only: taken from the inbox, not yet handed on.
    std::vector<QString> takenOrder;
    QHash<QString, QByteArray> taken;
    size_t takenAt = 0;

    std::condition_variable finishedCv;
    bool finished = false;
    std::thread thread;

    ~Thread()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void wake()
    {
        const uint64_t one = 1;
        if (wakeFd >= 0)
            [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // Runs `f` on the caller's thread with the owner, unless the owner is
    // gone or has started another thread since.
    template<typename F>
    void post(F f)
    {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        MqttLink *link = owner;
        const quint64 gen = generation;
        QMetaObject::invokeMethod(
            link, [link, gen, f] { if (link->m_thread && link->m_thread->generation == gen) f(link); },
            Qt::QueuedConnection);
    }

    void postStatus(LinkState state, const Wording &wording, int nextTryInMs = 0)
    {
        post([state, wording, nextTryInMs](MqttLink *link) {
            LinkStatus s;
            s.state = state;
            s.wording = wording;
            s.detail = wording ? wording() : QString();
            s.nextTryInMs = nextTryInMs;
            link->setStatus(s);
        });
    }

    // The broker or the library refused `topic`: said on the caller's thread.
    void postRefusal(const QString &topic, const Wording &why)
    {
        post([topic, why](MqttLink *link) { emit link->refused(topic, why()); });
    }

    static std::shared_ptr<Thread> make(const LinkOptions &options, quint64 generation,
                                        std::shared_ptr<std::atomic<quint64>[]> counters);
    class Runner;
};

// The link's thread: owns the library's client for one try at a time.
class MqttLink::Thread::Runner
{
public:
    explicit Runner(std::shared_ptr<Thread> shared) : m_shared(std::move(shared)), m_o(m_shared->options) {}

    void run();

private:
    Outcome attempt();
    Outcome failedStart(int rc);
    bool setUp();
    void waitFor(int ms);
    void publishWaiting(bool evenInFlight = false);
    void requeueInFlight();
    void subscribeAll();
    void leave();
    Outcome lostOutcome(int rc);
    Wording tlsFailure() const;

    static void onConnect(mosquitto *, void *obj, int rc, int flags, const mosquitto_property *);
    static void onDisconnect(mosquitto *, void *obj, int rc, const mosquitto_property *);
    static void onPublish(mosquitto *, void *obj, int mid, int rc, const mosquitto_property *);
    static void onMessage(mosquitto *, void *obj, const mosquitto_message *msg, const mosquitto_property *);
    static void onSubscribe(mosquitto *, void *obj, int mid, int count, const int *granted, const mosquitto_property *);
    static void onLog(mosquitto *, void *obj, int level, const char *text);

    std::shared_ptr<Thread> m_shared;
    const LinkOptions &m_o;
    mosquitto *m_mosq = nullptr;

    // One try's state.
    bool m_connected = false;
    int m_connack = -1;          // CONNACK's reason code, -1 before it came
    int m_disconnectRc = 0;      // the last reason the library gave for a loss
    QString m_tlsError;          // what OpenSSL said, from the library's log
    std::unordered_map<int, QString> m_subscriptionMids;
    struct InFlight
    {
        QString topic;
        Pending pending;
    };
    std::unordered_map<int, InFlight> m_inFlight; // by message id
    QHash<QString, int> m_inFlightTopics;         // one publication per topic at a time
    int m_unsentKey = 0;
    std::mt19937 m_random{std::random_device{}()};
    // Which of a name's addresses a try takes (see familyOfTry()).
    int m_failedTries = 0;
    // When the messages received since the last hand-over are handed over.
    std::optional<Clock::time_point> m_handOverAt;
    void handOver(bool now);
};

namespace {

// The library connects to the first of a name's addresses whose connect()
// does not fail at once, and never to the next one when that try fails
// later: a broker's name with an IPv6 address that does not answer (the
// broker listens on IPv4 only, a network that drops IPv6, "localhost" as
// ::1 first) would never be reached. So after a failed try the next one is
// bound to one family, in turn: any, IPv4 only, IPv6 only. A numeric
// address has one family and needs none of this.
const char *familyOfTry(const QString &host, int failedTries)
{
    const QByteArray name = host.toUtf8();
    unsigned char address[sizeof(in6_addr)];
    if (::inet_pton(AF_INET, name.constData(), address) == 1 || ::inet_pton(AF_INET6, name.constData(), address) == 1)
        return nullptr;
    static const char *const binds[] = {nullptr, "0.0.0.0", "::"};
    return binds[failedTries % 3];
}

} // namespace

void MqttLink::Thread::Runner::run()
{
    int delay = std::max(1, m_o.firstRetryMs);
    while (!m_shared->stopping) {
        const Outcome out = attempt();
        if (out.kind == Outcome::Stopped || m_shared->stopping)
            break;
        if (out.kind == Outcome::Refused || out.kind == Outcome::TlsFailed) {
            m_shared->postStatus(out.kind == Outcome::Refused ? LinkState::Refused : LinkState::TlsFailed, out.detail);
            waitFor(-1);
            break;
        }
        if (out.wasConnected) {
            delay = std::max(1, m_o.firstRetryMs);
            m_failedTries = 0;
        } else {
            ++m_failedTries;
        }
        const int wait = delay + int(std::uniform_int_distribution<int>(0, delay / 10)(m_random));
        const int seconds = std::max(1, (wait + 500) / 1000);
        const Wording why = out.detail;
        m_shared->postStatus(LinkState::Waiting,
                             [lost = out.wasConnected, why, host = m_o.host, port = m_o.port, seconds] {
                                 const QString server = serverName(host, port);
                                 const QString reason = why ? why() : QString();
                                 return lost ? QCoreApplication::translate(
                                                   "MqttLink", "%1 との接続が切れました（%2）。%n 秒後にもう一度試みます。",
                                                   nullptr, seconds)
                                                   .arg(server, reason)
                                             : QCoreApplication::translate(
                                                   "MqttLink", "%1 に接続できません（%2）。%n 秒後にもう一度試みます。",
                                                   nullptr, seconds)
                                                   .arg(server, reason);
                             },
                             wait);
        waitFor(wait);
        delay = std::min(std::max(1, m_o.maxRetryMs), delay * 2);
    }
}

// Sleeps until `ms` have passed (-1: for ever) or stop() wakes the thread.
void MqttLink::Thread::Runner::waitFor(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!m_shared->stopping) {
        int timeout = -1;
        if (ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return;
            timeout = int(left);
        }
        pollfd fd{m_shared->wakeFd, POLLIN, 0};
        if (::poll(&fd, 1, timeout) > 0) {
            uint64_t n;
            [[maybe_unused]] ssize_t r = ::read(m_shared->wakeFd, &n, sizeof n);
        }
    }
}

bool MqttLink::Thread::Runner::setUp()
{
    const QByteArray id = m_o.clientId.toUtf8();
    m_mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq)
        return false;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Messages are acknowledged as soon as they are in the bounded inbox, so
    // the broker may send many before the first acknowledgement: with the
    // library's 20, an overview of many rooms far from the broker would be
    // held to 20 messages per round trip and the broker would drop the rest.
    mosquitto_int_option(m_mosq, MOSQ_OPT_RECEIVE_MAXIMUM, 65535);
    mosquitto_connect_v5_callback_set(m_mosq, onConnect);
    mosquitto_disconnect_v5_callback_set(m_mosq, onDisconnect);
    mosquitto_publish_v5_callback_set(m_mosq, onPublish);
    mosquitto_message_v5_callback_set(m_mosq, onMessage);
    mosquitto_subscribe_v5_callback_set(m_mosq, onSubscribe);
    mosquitto_log_callback_set(m_mosq, onLog);
    if (!m_o.user.isEmpty()) {
        const std::string password(m_o.password.constData(), size_t(m_o.password.size()));
        mosquitto_username_pw_set(m_mosq, m_o.user.toUtf8().constData(),
                                  m_o.password.isEmpty() ? nullptr : password.c_str());
    }
    if (!m_o.willTopic.isEmpty())
        mosquitto_will_set_v5(m_mosq, m_o.willTopic.toUtf8().constData(), int(m_o.willPayload.size()),
                              m_o.willPayload.constData(), 1, true, nullptr);
    return true;
}

Outcome MqttLink::Thread::Runner::attempt()
{
    m_connected = false;
    m_connack = -1;
    m_disconnectRc = 0;
    m_tlsError.clear();
    m_subscriptionMids.clear();
    m_inFlight.clear();
    m_inFlightTopics.clear();
    m_unsentKey = 0;

    Outcome out;
    if (!setUp()) {
        out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "メモリが足りません"));
        return out;
    }
    m_shared->postStatus(LinkState::Connecting, [host = m_o.host, port = m_o.port] {
        return QCoreApplication::translate("MqttLink", "%1 に接続しています…").arg(serverName(host, port));
    });

    if (m_o.tls) {
        const QByteArray ca = m_o.caFile.toLocal8Bit();
        const int rc = mosquitto_tls_set(m_mosq, ca.isEmpty() ? nullptr : ca.constData(),
                                         ca.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS) {
            mosquitto_tls_opts_set(m_mosq, 1, nullptr, nullptr);
            mosquitto_tls_insecure_set(m_mosq, false);
        } else {
            out.kind = Outcome::TlsFailed;
            if (ca.isEmpty())
                out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "暗号化の準備ができませんでした（システムの証明書 /etc/ssl/certs を読めません）。"));
            else
                out.detail = [file = m_o.caFile] {
                    return QCoreApplication::translate("MqttLink", "暗号化の準備ができませんでした（CA ファイル %1 を読めません）。").arg(file);
                };
            mosquitto_destroy(m_mosq);
            m_mosq = nullptr;
            return out;
        }
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(100, m_o.connectTimeoutMs));
    // The library takes no keepalive under 5 s; without one a broker that
    // stopped answering would go unnoticed.
    const int keepalive = std::clamp(m_o.keepaliveSeconds, 5, 65535);
    // May take long in the name look-up; the caller's thread never waits for it.
    int rc = mosquitto_connect_bind_async(m_mosq, m_o.host.toUtf8().constData(), m_o.port, keepalive,
                                          familyOfTry(m_o.host, m_failedTries));
    if (rc != MOSQ_ERR_SUCCESS) {
        out = failedStart(rc);
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        return out;
    }

    bool tcpUp = false;
    while (true) {
        if (m_shared->stopping) {
            leave();
            out.kind = Outcome::Stopped;
            break;
        }
        if (m_connack > 0) {
            out = lostOutcome(MOSQ_ERR_CONN_REFUSED);
            break;
        }
        const int sock = mosquitto_socket(m_mosq);
        if (sock < 0) {
            out = lostOutcome(m_disconnectRc ? m_disconnectRc : MOSQ_ERR_CONN_LOST);
            break;
        }
        if (m_connected)
            publishWaiting();

        // Before CONNACK over TLS the handshake runs inside the library,
        // which does not tell when it wants to write: a short beat then.
        int timeout = m_o.tls && !m_connected ? 50 : 1000;
        handOver(false);
        if (m_handOverAt) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m_handOverAt - Clock::now());
            timeout = int(std::clamp<qint64>(left.count() + 1, 0, timeout));
        }
        if (!m_connected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                out.detail = tcpUp ? said(QT_TRANSLATE_NOOP("MqttLink", "サーバーが応答しません"))
                                   : said(QT_TRANSLATE_NOOP("MqttLink", "時間内に応答がありませんでした"));
                break;
            }
            timeout = int(std::min<qint64>(timeout, left));
        }
        const bool handshaking = m_o.tls && !m_connected && tcpUp;
        const bool wantWrite = !tcpUp || (!handshaking && mosquitto_want_write(m_mosq));
        pollfd fds[2] = {{sock, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {m_shared->wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            out.detail = [e = errno] { return errnoText(e); };
            break;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t n;
            [[maybe_unused]] ssize_t r = ::read(m_shared->wakeFd, &n, sizeof n);
        }
        bool readNow = fds[0].revents & (POLLIN | POLLERR | POLLHUP);
        if (!tcpUp && fds[0].revents) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
            // Over TLS the library may already have written to the socket
            // and so taken its error; what is left is a socket that hung up.
            if (err == 0 && (fds[0].revents & (POLLERR | POLLHUP)))
                err = ECONNREFUSED;
            if (err != 0) {
                out.detail = [err] { return errnoText(err); };
                break;
            }
            tcpUp = fds[0].revents & (POLLOUT | POLLIN);
        }
        // The library goes on with a TLS handshake when asked to read.
        readNow = readNow || (m_o.tls && tcpUp && !m_connected);
        errno = 0;
        rc = MOSQ_ERR_SUCCESS;
        if (readNow)
            rc = mosquitto_loop_read(m_mosq, 1);
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq)
            && (fds[0].revents & POLLOUT || handshaking))
            rc = mosquitto_loop_write(m_mosq, 1);
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(m_mosq) >= 0)
            rc = mosquitto_loop_misc(m_mosq);
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
            out = lostOutcome(rc);
            break;
        }
    }
    out.wasConnected = m_connected || out.wasConnected;
    handOver(true);
    requeueInFlight();
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    return out;
}

Outcome MqttLink::Thread::Runner::failedStart(int rc)
{
    Outcome out;
    if (rc == MOSQ_ERR_EAI) {
        out.detail = [host = m_o.host] { return QCoreApplication::translate("MqttLink", "サーバー名 %1 が見つかりません").arg(host); };
    } else if (rc == MOSQ_ERR_ERRNO) {
        out.detail = [e = errno] { return errnoText(e); };
    } else if (rc == MOSQ_ERR_TLS) {
        // Over loopback the whole handshake may already have run in here.
        out.kind = Outcome::TlsFailed;
        out.detail = tlsFailure();
    } else if (rc == MOSQ_ERR_INVAL) {
        out.kind = Outcome::Refused;
        out.detail = [host = m_o.host, port = m_o.port] {
            return QCoreApplication::translate("MqttLink", "%1 への接続の設定が正しくありません。").arg(serverName(host, port));
        };
    } else {
        out.detail = [text = QString::fromUtf8(mosquitto_strerror(rc))] { return text; };
    }
    return out;
}

// What the library logged of a TLS failure, said for the chair.
Wording MqttLink::Thread::Runner::tlsFailure() const
{
    return [file = m_o.caFile, error = m_tlsError] {
        const QString ca = file.isEmpty() ? QCoreApplication::translate("MqttLink", "システムの証明書")
                                          : QCoreApplication::translate("MqttLink", "CA ファイル %1").arg(file);
        if (error.contains(QLatin1String("certificate verify failed")))
            return QCoreApplication::translate("MqttLink", "本部のサーバーの証明書を確かめられませんでした（%1）。").arg(ca);
        if (error.contains(QLatin1String("Unable to load CA")) || error.isEmpty())
            return file.isEmpty()
                ? QCoreApplication::translate("MqttLink", "暗号化の準備ができませんでした（システムの証明書）。")
                : QCoreApplication::translate("MqttLink", "暗号化の準備ができませんでした（%1 が証明書として読めません）。").arg(ca);
        const qsizetype at = error.indexOf(QLatin1String("OpenSSL Error"));
        const QString openssl = at >= 0 ? error.mid(at).section(QLatin1Char('\n'), 0, 0) : error.section(QLatin1Char('\n'), 0, 0);
        return QCoreApplication::translate("MqttLink", "本部のサーバーと暗号化した接続を始められませんでした（%1）。").arg(openssl);
    };
}

// What a try's end means: `rc` is what the library returned or reported.
Outcome MqttLink::Thread::Runner::lostOutcome(int rc)
{
    Outcome out;
    out.wasConnected = m_connected;
    if (m_connack > 0) {
        out.kind = Outcome::Refused;
        switch (m_connack) {
        case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        case MQTT_RC_NOT_AUTHORIZED:
        case MQTT_RC_BAD_AUTHENTICATION_METHOD:
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "ユーザー名かパスワードが違うため、本部のサーバーに断られました。"));
            return out;
        case MQTT_RC_BANNED:
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "この接続は本部のサーバーに締め出されています。"));
            return out;
        case MQTT_RC_CLIENTID_NOT_VALID:
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "本部のサーバーがクライアント ID を受け付けませんでした。"));
            return out;
        case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "本部のサーバーが MQTT 5 に対応していません。"));
            return out;
        default:
            out.kind = Outcome::Lost;
            out.detail = [rc = m_connack] { return reasonCodeText(rc); };
            return out;
        }
    }
    if (!m_connected && !m_tlsError.isEmpty()) {
        out.kind = Outcome::TlsFailed;
        out.detail = tlsFailure();
        return out;
    }
    switch (rc) {
    case MOSQ_ERR_KEEPALIVE:
        out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "サーバーの応答が途絶えました"));
        break;
    case MOSQ_ERR_ERRNO:
        if (const int e = errno)
            out.detail = [e] { return errnoText(e); };
        else
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "接続が切れました"));
        break;
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
        out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "サーバーから正しくないデータが届きました"));
        break;
    default:
        if (rc > 0 && rc < 0x80)
            out.detail = said(QT_TRANSLATE_NOOP("MqttLink", "接続が切れました"));
        else
            out.detail = [rc] { return reasonCodeText(rc); };
    }
    return out;
}

void MqttLink::Thread::Runner::leave()
{
    if (!m_connected)
        return;
    // What was published just before stop() goes out ahead of DISCONNECT:
    // a room's last state says it left, where the broker sends no last will.
    // Even on a topic whose previous publication is not acknowledged yet:
    // there is no later turn for it.
    publishWaiting(true);
    mosquitto_disconnect_v5(m_mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    // Both are small: one write normally sends them; a few short tries at
    // most, so that stop() stays within its bound.
    for (int i = 0; i < 5 && mosquitto_want_write(m_mosq) && mosquitto_socket(m_mosq) >= 0; ++i) {
        pollfd fd{mosquitto_socket(m_mosq), POLLOUT, 0};
        ::poll(&fd, 1, 10);
        mosquitto_loop_write(m_mosq, 1);
    }
}

// Hands what publish() left to the library: the newest payload of each
// topic, and only when the topic's previous publication was acknowledged.
void MqttLink::Thread::Runner::publishWaiting(bool evenInFlight)
{
    std::vector<std::pair<QString, Pending>> ready;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->outboxWoken = false;
        if (m_shared->outOrder.empty())
            return;
        std::vector<QString> keep;
        for (QString &topic : m_shared->outOrder) {
            if (!evenInFlight && m_inFlightTopics.contains(topic)) {
                keep.push_back(std::move(topic));
                continue;
            }
            ready.emplace_back(topic, m_shared->outbox.take(topic));
        }
        m_shared->outOrder.swap(keep);
    }
    for (auto &[topic, p] : ready) {
        int mid = 0;
        const int rc = mosquitto_publish_v5(m_mosq, &mid, topic.toUtf8().constData(), int(p.payload.size()),
                                            p.payload.constData(), 1, p.retained, nullptr);
        if (rc == MOSQ_ERR_SUCCESS) {
            m_inFlightTopics.insert(topic, mid);
            m_inFlight.emplace(mid, InFlight{topic, std::move(p)});
        } else if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_CONN_LOST) {
            // Not sent: kept under a key of its own, newer ones lower, for
            // the next connection.
            m_inFlight.emplace(--m_unsentKey, InFlight{topic, std::move(p)});
        } else {
            // Refused by the library itself (too large, a topic that is not
            // valid): it will never go out.
            m_shared->refusedCount->fetch_add(1);
            m_shared->postRefusal(topic, [topic, rc, library = QString::fromUtf8(mosquitto_strerror(rc))] {
                const QString reason = rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_MALFORMED_UTF8
                    ? QCoreApplication::translate("MqttLink", "トピック名が正しくありません")
                    : rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_OVERSIZE_PACKET
                    ? QCoreApplication::translate("MqttLink", "大きすぎます")
                    : library;
                return QCoreApplication::translate("MqttLink", "%1 に送れません（%2）。").arg(topic, reason);
            });
        }
    }
}

// Publications not acknowledged when a connection ends wait for the next,
// unless a newer payload of their topic is already waiting.
void MqttLink::Thread::Runner::requeueInFlight()
{
    if (m_inFlight.empty())
        return;
    std::vector<std::pair<int, InFlight>> sorted(m_inFlight.begin(), m_inFlight.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::lock_guard lock(m_shared->mutex);
    std::vector<QString> order;
    for (auto &[mid, f] : sorted) {
        if (m_shared->outbox.contains(f.topic))
            continue;
        m_shared->outbox.insert(f.topic, f.pending);
        order.push_back(f.topic);
    }
    order.insert(order.end(), m_shared->outOrder.begin(), m_shared->outOrder.end());
    m_shared->outOrder.swap(order);
    m_inFlight.clear();
    m_inFlightTopics.clear();
}

void MqttLink::Thread::Runner::subscribeAll()
{
    for (const QString &topic : m_o.subscriptions) {
        int mid = 0;
        if (mosquitto_subscribe_v5(m_mosq, &mid, topic.toUtf8().constData(), 1, 0, nullptr) == MOSQ_ERR_SUCCESS) {
            m_subscriptionMids.emplace(mid, topic);
        } else {
            m_shared->postRefusal(topic, [topic] {
                return QCoreApplication::translate("MqttLink", "%1 を受信できません（トピック名が正しくありません）。").arg(topic);
            });
        }
    }
}

void MqttLink::Thread::Runner::onConnect(mosquitto *, void *obj, int rc, int, const mosquitto_property *)
{
    auto *self = static_cast<Runner *>(obj);
    self->m_connack = rc;
    if (rc != MQTT_RC_SUCCESS)
        return;
    self->m_connected = true;
    self->m_connack = 0;
    self->subscribeAll();
    self->m_shared->postStatus(LinkState::Connected, {});
}

void MqttLink::Thread::Runner::onDisconnect(mosquitto *, void *obj, int rc, const mosquitto_property *)
{
    static_cast<Runner *>(obj)->m_disconnectRc = rc;
}

void MqttLink::Thread::Runner::onPublish(mosquitto *, void *obj, int mid, int rc, const mosquitto_property *)
{
    auto *self = static_cast<Runner *>(obj);
    const auto it = self->m_inFlight.find(mid);
    if (it == self->m_inFlight.end())
        return;
    const QString topic = it->second.topic;
    self->m_inFlight.erase(it);
    if (self->m_inFlightTopics.value(topic) == mid)
        self->m_inFlightTopics.remove(topic);
    if (rc >= 0x80) {
        self->m_shared->refusedCount->fetch_add(1);
        self->m_shared->postRefusal(topic, [topic, rc] {
            return QCoreApplication::translate("MqttLink", "本部のサーバーが %1 への送信を断りました（%2）。").arg(topic, reasonCodeText(rc));
        });
    }
    // The topic may have a newer payload waiting for this acknowledgement.
    self->m_shared->wake();
}

void MqttLink::Thread::Runner::onMessage(mosquitto *, void *obj, const mosquitto_message *msg, const mosquitto_property *)
{
    auto *self = static_cast<Runner *>(obj);
    MqttLink::Thread &s = *self->m_shared;
    if (msg->payloadlen > MqttLink::MaxReceivedBytes || !msg->topic) {
        s.dropped->fetch_add(1);
        return;
    }
    const QString topic = QString::fromUtf8(msg->topic);
    QByteArray payload(static_cast<const char *>(msg->payload), msg->payloadlen);
    bool first = false;
    {
        std::lock_guard lock(s.mutex);
        const auto it = s.inbox.find(topic);
        if (it != s.inbox.end()) {
            s.inBytes += payload.size() - it->size();
            *it = std::move(payload);
        } else if (int(s.inOrder.size()) >= MqttLink::MaxPendingTopics
                   || s.inBytes + payload.size() > MaxPendingBytes) {
            s.dropped->fetch_add(1);
            return;
        } else {
            first = s.inOrder.empty();
            s.inBytes += payload.size();
            s.inbox.insert(topic, std::move(payload));
            s.inOrder.push_back(topic);
        }
    }
    if (first) {
        if (self->m_o.gatherMs > 0)
            self->m_handOverAt = Clock::now() + std::chrono::milliseconds(self->m_o.gatherMs);
        else
            s.post([](MqttLink *link) { link->takeReceived(); });
    }
}

// Hands the gathered messages over once their time has come, or `now`.
void MqttLink::Thread::Runner::handOver(bool now)
{
    if (!m_handOverAt || (!now && Clock::now() < *m_handOverAt))
        return;
    m_handOverAt.reset();
    m_shared->post([](MqttLink *link) { link->takeReceived(); });
}

void MqttLink::Thread::Runner::onSubscribe(mosquitto *, void *obj, int mid, int count, const int *granted, const mosquitto_property *)
{
    auto *self = static_cast<Runner *>(obj);
    const auto it = self->m_subscriptionMids.find(mid);
    if (it == self->m_subscriptionMids.end())
        return;
    const QString topic = it->second;
    self->m_subscriptionMids.erase(it);
    for (int i = 0; i < count; ++i) {
        if (granted[i] < 0x80)
            continue;
        self->m_shared->postRefusal(topic, [topic, rc = granted[i]] {
            return QCoreApplication::translate("MqttLink", "本部のサーバーが %1 の受信を断りました（%2）。").arg(topic, reasonCodeText(rc));
        });
    }
}

// The library's log goes nowhere; only what it says of a failed TLS set-up
// or handshake is kept for the chair's text. (It never logs the password.)
void MqttLink::Thread::Runner::onLog(mosquitto *, void *obj, int level, const char *text)
{
    auto *self = static_cast<Runner *>(obj);
    if (level == MOSQ_LOG_ERR && text && (std::strstr(text, "OpenSSL Error") || std::strstr(text, "Unable to load CA"))
        && self->m_tlsError.size() < 2000)
        self->m_tlsError += QString::fromUtf8(text) + QLatin1Char('\n');
}

std::shared_ptr<MqttLink::Thread> MqttLink::Thread::make(const LinkOptions &options, quint64 generation,
                                                          std::shared_ptr<std::atomic<quint64>[]> counters)
{
    auto t = std::make_shared<Thread>();
    t->options = options;
    t->generation = generation;
    t->counters = std::move(counters);
    t->dropped = &t->counters[0];
    t->refusedCount = &t->counters[1];
    return t;
}

MqttLink::MqttLink(const LinkOptions &options, QObject *parent) : QObject(parent)
{
    initLibraryOnce();
    std::shared_ptr<std::atomic<quint64>[]> counters(new std::atomic<quint64>[2]{});
    m_thread = Thread::make(options, 1, std::move(counters));
    m_thread->owner = this;
}

MqttLink::~MqttLink()
{
    stopThread();
    std::lock_guard lock(m_thread->mutex);
    m_thread->owner = nullptr;
}

void MqttLink::start()
{
    Thread &t = *m_thread;
    if (t.thread.joinable()) {
        bool finished;
        {
            std::lock_guard lock(t.mutex);
            finished = t.finished;
        }
        const LinkState s = m_status.state;
        if (!finished && s != LinkState::Refused && s != LinkState::TlsFailed)
            return;
        stopThread();
    }
    Thread &n = *m_thread;
    n.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (n.wakeFd < 0) {
        LinkStatus failed;
        failed.state = LinkState::Waiting;
        failed.wording = [e = errno] {
            return QCoreApplication::translate("MqttLink", "通信の準備ができませんでした（%1）。").arg(errnoText(e));
        };
        failed.detail = failed.wording();
        setStatus(failed);
        return;
    }
    n.stopping = false;
    std::shared_ptr<Thread> shared = m_thread;
    n.thread = std::thread([shared] {
        // A write on a connection the broker has dropped raises SIGPIPE in
        // the writing thread; OpenSSL writes without MSG_NOSIGNAL, and the
        // signal's default would end the whole program with its clock.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Thread::Runner(shared).run();
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->finishedCv.notify_all();
    });
}

void MqttLink::stop()
{
    stopThread();
    setStatus({});
}

void MqttLink::stopThread()
{
    std::shared_ptr<Thread> old = m_thread;
    if (!old->thread.joinable())
        return;
    old->stopping = true;
    old->wake();
    bool done;
    {
        std::unique_lock lock(old->mutex);
        done = old->finishedCv.wait_for(lock, std::chrono::milliseconds(100), [&] { return old->finished; });
        old->owner = nullptr;
    }
    if (done)
        old->thread.join();
    else
        old->thread.detach(); // caught in a name look-up; it ends by itself
    // A fresh state for the next start(): what waits to be sent goes along.
    auto next = Thread::make(old->options, old->generation + 1, old->counters);
    {
        std::lock_guard lock(old->mutex);
        next->outOrder = old->outOrder;
        next->outbox = old->outbox;
    }
    next->owner = this;
    m_thread = next;
}

void MqttLink::publish(const QString &topic, const QByteArray &payload, bool retained)
{
    Thread &t = *m_thread;
    bool wake;
    {
        std::lock_guard lock(t.mutex);
        wake = !t.outboxWoken;
        t.outboxWoken = true;
        auto it = t.outbox.find(topic);
        if (it == t.outbox.end()) {
            t.outbox.insert(topic, Pending{payload, retained});
            t.outOrder.push_back(topic);
        } else {
            *it = Pending{payload, retained};
        }
    }
    if (wake)
        t.wake();
}

quint64 MqttLink::droppedMessages() const
{
    return m_thread->dropped->load();
}

quint64 MqttLink::refusedPublications() const
{
    return m_thread->refusedCount->load();
}

void MqttLink::setStatus(const LinkStatus &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void MqttLink::takeReceived()
{
    // A full inbox is handed on a slice per turn of the event loop, so that a
    // slow handler of a flood never holds the clock's loop for long.
    constexpr size_t MaxPerTurn = 256;
    const std::shared_ptr<Thread> from = m_thread;
    Thread &t = *from;
    if (t.takenAt >= t.takenOrder.size()) {
        t.takenOrder.clear();
        t.taken.clear();
        t.takenAt = 0;
        std::lock_guard lock(t.mutex);
        t.takenOrder.swap(t.inOrder);
        t.taken.swap(t.inbox);
        t.inBytes = 0;
    }
    const size_t end = std::min(t.takenOrder.size(), t.takenAt + MaxPerTurn);
    // A handler may stop the link or delete it: then the rest is not said.
    QPointer<MqttLink> alive(this);
    while (t.takenAt < end) {
        const QString &topic = t.takenOrder[t.takenAt++];
        emit received(topic, t.taken.value(topic));
        if (!alive || m_thread != from)
            return;
    }
    if (t.takenAt < t.takenOrder.size())
        QMetaObject::invokeMethod(this, &MqttLink::takeReceived, Qt::QueuedConnection);
}
