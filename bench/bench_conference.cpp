// The conference link at scale. One mosquitto on 127.0.0.1 (started here, on
// a free port), one publisher process with N rooms and one overview process
// reading them all, for N = 50, 200 and 1000:
//
// - the publisher: every room is the room's own code, a RoomPublisher with
//   its own ClockSource, Session (the sample programme) and MqttLink (its
//   own client id and thread), its clock publishing a new face once a
//   second like a running clock; the rooms' seconds are spread over the
//   second, as rooms start their talks at different times. The room's cost
//   of a tick is the time spent in the publisher's slot on
//   ClockSource::changed, on a steady clock (the slots connected just before
//   and just after it take the times), against the same pair of slots with
//   nothing between them;
// - the overview: the organisers' OverviewWindow, shown on the platform
//   of the run (offscreen), with its own OverviewModel and MqttLink
//   subscribed to every room's state; in a build without the window, the
//   model and a link alone, aged once a second as the window ages it. Its
//   CPU (utime + stime of /proc/self/stat over the window, all threads),
//   its memory (VmRSS, VmHWM), and the delay from a room's tick (the state's
//   sentAtMs, the same machine's wall clock) to its tile's change.
//
//   bench_conference [--seconds S] [--rooms 50,200,1000]   the whole run
//   bench_conference --role publisher|overview --settings FILE --rooms N
//       one side, driven through its standard input ("measure", "quit")

#include "benchutil.h"
#include "broker.h"
#include "conferencesettings.h"
#include "mqttlink.h"
#include "overviewmodel.h"
#include "programmefile.h"
#include "roompublisher.h"
#include "session.h"

#ifdef TAVRIN_BENCH_OVERVIEW_WINDOW
#include "overviewgrid.h"
#include "overviewwindow.h"

#include <QApplication>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString BenchUser = QStringLiteral("bench");
const QString BenchPassword = QStringLiteral("bench-password-7f3a");
const QString BenchConference = QStringLiteral("bench2027");

double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::int64_t steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// utime + stime of the whole process, in seconds.
double processCpuS()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return NAN;
    const QByteArray text = stat.readAll();
    // The command's name may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return NAN;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// A running clock's face n seconds after Start of a 12 + 3 minute talk.
ClockFace faceAt(int n)
{
    ClockFace f;
    const int shown = n % (20 * 60);
    f.text = QString::asprintf("%02d:%02d", shown / 60, shown % 60);
    f.colour = shown < 12 * 60 ? Green : shown < 15 * 60 ? Yellow : Red;
    f.banners = {shown < 12 * 60, shown >= 12 * 60 && shown < 15 * 60, shown >= 15 * 60};
    f.talkCaption = QStringLiteral("口演時間");
    f.discussionCaption = QStringLiteral("討論時間");
    f.overCaption = QStringLiteral("時間超過");
    f.run = RunState::Running;
    f.caption1 = QStringLiteral("リセット");
    f.caption3 = QStringLiteral("停止");
    return f;
}

// Lines on standard input, one call each.
class StdinLines : public QObject
{
public:
    explicit StdinLines(std::function<void(const QByteArray &)> take)
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read), m_take(std::move(take))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                m_notifier.setEnabled(false);
                m_take("quit"); // the driver is gone
                return;
            }
            m_pending.append(buffer, n);
            for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1))
                m_take(m_pending.left(end));
        });
    }

private:
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    std::function<void(const QByteArray &)> m_take;
};

struct Joined
{
    ConferenceSettings settings;
    QByteArray password;
};

std::optional<Joined> readSettings(const QString &path)
{
    const ConferenceSettingsLoad load = readConferenceSettings(path);
    if (!load.problem.isEmpty() || !load.present) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(load.problem));
        return std::nullopt;
    }
    const PasswordRead pw = readPasswordFile(load.settings.passwordFile);
    if (!pw.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(pw.problem));
        return std::nullopt;
    }
    return Joined{load.settings, pw.password};
}

// One room's timer as far as the conference sees it.
struct Room
{
    ClockSource source;
    Session session;
    std::unique_ptr<MqttLink> link;
    std::unique_ptr<RoomPublisher> publisher;
    QTimer tick;
    int shown = 0;
    bool connected = false;
};

int runPublisher(const QString &settingsPath, int rooms)
{
    const std::optional<Joined> joined = readSettings(settingsPath);
    const ProgrammeFileRead programme =
        readProgrammeFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-programme-sample.csv"));
    if (!joined || !programme.ok()) {
        std::fprintf(stderr, "publisher: no settings or no sample programme %s\n", qPrintable(programme.error));
        return 1;
    }

    bool measuring = false;
    std::int64_t sliceStart = 0;
    std::int64_t sliceCpuStart = 0;
    QVector<double> slotUs;
    QVector<double> slotCpuUs;
    QVector<double> emptyUs;
    int connected = 0;
    long ticks = 0;
    std::int64_t threadCpu0 = 0;
    double processCpu0 = 0;

    std::vector<std::unique_ptr<Room>> all;
    all.reserve(size_t(rooms));
    for (int i = 0; i < rooms; ++i) {
        auto room = std::make_unique<Room>();
        Room *r = room.get();
        ConferenceSettings s = joined->settings;
        s.room = QStringLiteral("%1会場").arg(i + 1, 4, 10, QLatin1Char('0'));
        r->session.load(programme.csv.programme, QStringLiteral("Tavrin-programme.csv"));
        r->link = std::make_unique<MqttLink>(RoomPublisher::linkOptionsFor(s, joined->password));
        QObject::connect(r->link.get(), &MqttLink::statusChanged, r->link.get(), [&, r](const LinkStatus &st) {
            const bool now = st.state == LinkState::Connected;
            if (now == r->connected)
                return;
            r->connected = now;
            connected += now ? 1 : -1;
            if (connected == rooms) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        });
        // Direct connections are called in the order they were made: the
        // publisher's own slot runs between these two.
        QObject::connect(&r->source, &ClockSource::changed, [&] {
            sliceCpuStart = bench::threadCpuNs();
            sliceStart = steadyNs();
        });
        r->publisher = std::make_unique<RoomPublisher>(s, &r->source, &r->session, r->link.get());
        QObject::connect(&r->source, &ClockSource::changed, [&] {
            const std::int64_t end = steadyNs();
            if (measuring) {
                slotUs << (end - sliceStart) / 1000.0;
                slotCpuUs << (bench::threadCpuNs() - sliceCpuStart) / 1000.0;
            }
        });
        r->link->start();

        r->tick.setTimerType(Qt::PreciseTimer);
        r->tick.setInterval(1000);
        QObject::connect(&r->tick, &QTimer::timeout, [&, r] {
            r->source.publish(faceAt(++r->shown));
            if (measuring)
                ++ticks;
        });
        QTimer::singleShot(i * 1000 / rooms, &r->tick, qOverload<>(&QTimer::start));
        all.push_back(std::move(room));
    }

    // The same pair of slots with nothing between them: what the measuring
    // itself costs.
    ClockSource empty;
    QObject::connect(&empty, &ClockSource::changed, [&] { sliceStart = steadyNs(); });
    QObject::connect(&empty, &ClockSource::changed, [&] {
        if (measuring)
            emptyUs << (steadyNs() - sliceStart) / 1000.0;
    });
    QTimer emptyTick;
    QObject::connect(&emptyTick, &QTimer::timeout, [&, n = 0]() mutable { empty.publish(faceAt(++n)); });
    emptyTick.start(100);

    StdinLines input([&](const QByteArray &line) {
        if (line == "measure") {
            measuring = true;
            threadCpu0 = bench::threadCpuNs();
            processCpu0 = processCpuS();
        } else if (line == "quit") {
            if (measuring && ticks > 0) {
                bench::report(QStringLiteral("room_slot_us"), bench::median(slotUs));
                bench::report(QStringLiteral("room_slot_p99_us"), bench::percentile(slotUs, 99));
                bench::report(QStringLiteral("empty_slot_us"), bench::median(emptyUs));
                bench::report(QStringLiteral("room_slot_cpu_us"), bench::median(slotCpuUs));
                bench::report(QStringLiteral("room_slot_cpu_p99_us"), bench::percentile(slotCpuUs, 99));
                bench::report(QStringLiteral("room_thread_us"),
                              (bench::threadCpuNs() - threadCpu0) / 1000.0 / double(ticks));
                bench::report(QStringLiteral("room_process_us"), (processCpuS() - processCpu0) * 1e6 / double(ticks));
                bench::report(QStringLiteral("room_ticks"), double(ticks));
                bench::report(QStringLiteral("publisher_rss_kb"), bench::statusKb("VmRSS"));
            }
            QCoreApplication::quit();
        }
    });
    const int status = QCoreApplication::exec();
    all.clear(); // publishers before their links, every link left cleanly
    return status;
}

int runOverview(const QString &settingsPath, int rooms, int settleS, int windowS)
{
    const std::optional<Joined> joined = readSettings(settingsPath);
    if (!joined)
        return 1;
    const ConferenceSettings &s = joined->settings;
#ifdef TAVRIN_BENCH_OVERVIEW_WINDOW
    OverviewWindow window(s, joined->password);
    window.resize(1920, 1080);
    window.show();
    OverviewModel &model = *window.model();
    MqttLink &link = *window.link();
#else
    LinkOptions options;
    options.host = s.host;
    options.port = s.port;
    options.tls = s.tls;
    options.caFile = s.caFile;
    options.user = s.user;
    options.password = joined->password;
    options.clientId = QStringLiteral("tavrin-bench-overview-%1").arg(QCoreApplication::applicationPid());
    options.subscriptions = {allStatesFilter(s.conference)};

    MqttLink link(options);
    OverviewModel model(s.conference);
    QElapsedTimer monotonic;
    monotonic.start();
    QObject::connect(&link, &MqttLink::received, &model,
                     [&](const QString &topic, const QByteArray &payload) { model.take(topic, payload, monotonic.elapsed()); });
    QTimer age;
    QObject::connect(&age, &QTimer::timeout, &model, [&] { model.age(monotonic.elapsed()); });
    age.start(1000);
#endif

    bool measuring = false;
    QVector<double> delays;
    QHash<QString, quint64> lastSeq;
    const auto onShown = [&](int index) {
        if (!measuring || index < 0 || index >= model.tiles().size())
            return;
        const RoomTile &tile = model.tiles().at(index);
        if (!tile.state || tile.state->seq == lastSeq.value(tile.room))
            return; // aged, not a new state
        lastSeq.insert(tile.room, tile.state->seq);
        delays << epochMs() - double(tile.state->sentAtMs);
    };
    // The delay ends where the organisers see it: on the tile when there is
    // a window (it shows the rooms' changes together), at the model else.
#ifdef TAVRIN_BENCH_OVERVIEW_WINDOW
    QObject::connect(window.grid(), &OverviewGrid::faceShown, onShown);
#else
    QObject::connect(&model, &OverviewModel::tileChanged, onShown);
#endif
    QObject::connect(&link, &MqttLink::statusChanged, [](const LinkStatus &st) {
        if (st.state == LinkState::Connected) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });

    double cpu0 = 0;
    double wall0 = 0;
    auto finish = [&] {
        const double cpu = processCpuS() - cpu0;
        const double wall = (epochMs() - wall0) / 1000.0;
        measuring = false;
        int live = 0;
        for (const RoomTile &tile : model.tiles())
            live += tile.connection == RoomTile::Connection::Live && tile.state ? 1 : 0;
        bench::report(QStringLiteral("overview_cpu_pct"), cpu / wall * 100);
        bench::report(QStringLiteral("overview_rss_kb"), bench::statusKb("VmRSS"));
        bench::report(QStringLiteral("overview_hwm_kb"), bench::statusKb("VmHWM"));
        // Every shown room changes its tile once a second; far fewer
        // changes than that would make the delays those of a few rooms.
        const bool enough = delays.size() >= std::min(rooms, int(OverviewModel::MaxRooms)) * windowS / 2;
        bench::report(QStringLiteral("delay_ms"), enough ? bench::median(delays) : NAN);
        bench::report(QStringLiteral("delay_p99_ms"), enough ? bench::percentile(delays, 99) : NAN);
        bench::report(QStringLiteral("tile_updates_s"), delays.size() / wall);
        bench::report(QStringLiteral("tiles_live"), live);
        bench::report(QStringLiteral("rooms_not_shown"), double(model.roomsNotShown()));
        bench::report(QStringLiteral("rejected"), double(model.rejectedPayloads()));
        bench::report(QStringLiteral("dropped"), double(link.droppedMessages()));
        QCoreApplication::quit();
    };
    StdinLines input([&](const QByteArray &line) {
        if (line == "measure") {
            QTimer::singleShot(settleS * 1000, [&] {
                measuring = true;
                cpu0 = processCpuS();
                wall0 = epochMs();
                QTimer::singleShot(windowS * 1000, finish);
            });
        } else if (line == "quit") {
            QCoreApplication::quit();
        }
    });
#ifndef TAVRIN_BENCH_OVERVIEW_WINDOW
    link.start();
#endif
    return QCoreApplication::exec();
}

// The driver's side of one child: its "value" lines kept, "ready" noted.
struct Child
{
    QProcess process;
    QByteArray pending;
    QStringList values;
    bool ready = false;

    void start(const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
                const QByteArray line = pending.left(end);
                if (line == "ready")
                    ready = true;
                else if (line.startsWith("value "))
                    values << QString::fromLatin1(line.mid(6));
            }
        });
        process.start(QCoreApplication::applicationFilePath(), arguments);
    }
    void tell(const char *line) { process.write(QByteArray(line) + '\n'); }
};

template<typename F>
bool serveUntil(F done, int timeoutMs)
{
    // The driver sleeps between events; a look every 50 ms sees the deadline.
    QTimer look;
    look.start(50);
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// 1000 rooms need a few thousand descriptors in the publisher and the broker
// (a socket each, and the link's own), more than a default soft limit of
// 1024. Children inherit it.
void raiseOpenFiles(rlim_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < wanted)
        std::fprintf(stderr, "bench_conference: only %lu open files allowed\n", (unsigned long)limit.rlim_cur);
}

void measure(int rooms, int settleS, int windowS)
{
    const QString prefix = QStringLiteral("conference.%1.").arg(rooms);
    TestBroker broker({{BenchUser, BenchPassword}});
    if (!broker.ok() || !broker.start()) {
        std::fprintf(stderr, "bench_conference: no broker: %s\n", qPrintable(broker.log()));
        return;
    }
    const QString settings = broker.writeSettings(QStringLiteral("bench.ini"), BenchUser, BenchPassword,
                                                  {QStringLiteral("id=") + BenchConference, QStringLiteral("room=-")});
    const QStringList common{"--settings", settings, "--rooms", QString::number(rooms)};
    Child overview;
    overview.start(QStringList{"--role", "overview", "--settle", QString::number(settleS), "--seconds",
                               QString::number(windowS)}
                   + common);
    Child publisher;
    if (serveUntil([&] { return overview.ready; }, 10000)) {
        publisher.start(QStringList{"--role", "publisher"} + common);
        QElapsedTimer joining;
        joining.start();
        if (serveUntil([&] { return publisher.ready; }, 60000)) {
            bench::report(prefix + QStringLiteral("join_s"), joining.elapsed() / 1000.0);
            publisher.tell("measure");
            overview.tell("measure");
            serveUntil([&] { return overview.process.state() == QProcess::NotRunning; }, (settleS + windowS + 20) * 1000);
        } else {
            std::fprintf(stderr, "bench_conference: %d rooms did not all connect\n", rooms);
        }
    } else {
        std::fprintf(stderr, "bench_conference: the overview did not connect\n");
    }
    for (Child *child : {&overview, &publisher}) {
        if (child->process.state() == QProcess::NotRunning)
            continue;
        child->tell("quit");
        if (!serveUntil([&] { return child->process.state() == QProcess::NotRunning; }, 20000))
            child->process.kill();
        child->process.waitForFinished(5000);
    }
    for (const QString &line : overview.values + publisher.values) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2)
            bench::report(prefix + parts[0], parts[1].toDouble());
    }
    broker.kill();
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
#ifdef TAVRIN_BENCH_OVERVIEW_WINDOW
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--role") == 0 && qstrcmp(argv[i + 1], "overview") == 0)
            return std::make_unique<QApplication>(argc, argv);
    }
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"role", "publisher or overview; none: the whole run", "role"},
                     {"settings", "the conference's settings file", "file"},
                     {"rooms", "rooms, or a list of room counts for the whole run", "n", "50,200,1000"},
                     {"settle", "seconds before the overview measures", "s", "3"},
                     {"seconds", "seconds the overview measures", "s", "20"}});
    args.process(*app);
    const int settleS = std::max(1, args.value("settle").toInt());
    const int windowS = std::max(2, args.value("seconds").toInt());
    const QString role = args.value("role");
    if (role == QLatin1String("publisher"))
        return runPublisher(args.value("settings"), args.value("rooms").toInt());
    if (role == QLatin1String("overview"))
        return runOverview(args.value("settings"), args.value("rooms").toInt(), settleS, windowS);

    QList<int> sizes;
    for (const QString &n : args.value("rooms").split(QLatin1Char(',')))
        sizes << std::max(1, n.toInt());
    raiseOpenFiles(rlim_t(8 * *std::max_element(sizes.cbegin(), sizes.cend()) + 256));
    bench::report(QStringLiteral("conference.seconds"), windowS);
    bench::report(QStringLiteral("conference.settle_s"), settleS);
    bench::report(QStringLiteral("conference.max_rooms"), OverviewModel::MaxRooms);
#ifdef TAVRIN_BENCH_OVERVIEW_WINDOW
    bench::report(QStringLiteral("conference.window"), 1);
#else
    bench::report(QStringLiteral("conference.window"), 0);
#endif
    for (int rooms : sizes)
        measure(rooms, settleS, windowS);
    return 0;
}
