#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

#include "bell.h"
#include "wavfile.h"

class BellLink;
struct pa_context;
struct pa_io_event;
struct pa_mainloop_api;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

// One bell as the link to the sound server holds it. A ring is asked for
// from the caller's thread and taken on the link's; everything else belongs
// to the link's thread.
struct BellVoice
{
    explicit BellVoice(std::shared_ptr<const wav::Sound> sound);

    const std::shared_ptr<const wav::Sound> sound;
    std::atomic<bool> ringAsked{false};
    std::atomic<bool> closed{false};

    // On the link's thread: the stream of the ring that is sounding, how far
    // the sound has been handed to it, and when a ring that found no server
    // was asked for.
    BellLink *link = nullptr;
    pa_stream *stream = nullptr;
    qsizetype written = 0;
    // A restart waits for the one before it to reach the server, and comes
    // at least RestartGapMs after it, so that a storm of rings queues no more
    // than one sound's start at a time and leaves the server time to take it.
    pa_operation *flush = nullptr;
    bool restartWanted = false;
    qint64 restartedAtMs = -1'000'000;
    qint64 waitingSinceMs = -1;
};

// The bells' one connection to the sound server, shared by every bell of the
// process and run on a thread of its own (libpulse's threaded main loop), so
// a server that hangs or goes away holds up the bells and never the caller.
//
// Between rings nothing runs: no stream lives, the thread sleeps in poll and
// the server has nothing of ours to mix. A ring makes a stream on the
// server's default output (so a change of the default is followed by the next
// ring), hands it the whole sound as the server asks for it, and ends it when
// the sound has played out; a ring while the bell still sounds drops what the
// server still holds of it and starts the sound again in the same stream.
//
// When the server goes away, or does not answer a connection within a few
// seconds, the link is not audible and tries again, at growing intervals up
// to a couple of seconds, and at once at a ring. A ring that finds no server
// sounds when the server is back within PendingRingMs, and is dropped after
// that: a bell long late would tell the hall a wrong time.
class BellLink : public QObject
{
    Q_OBJECT

public:
    // The process's link, made at the first call; callers keep it while they
    // need it, and the last one to let go ends it. GUI thread only.
    static std::shared_ptr<BellLink> shared();
    ~BellLink() override;

    // Any thread; none of them waits for the link's thread.
    void add(const std::shared_ptr<BellVoice> &voice);
    void ring(BellVoice &voice);
    void remove(BellVoice &voice);
    bool isAudible() const;

    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int FirstRetryMs = 100;
    static constexpr int LongestRetryMs = 2000;
    static constexpr int PendingRingMs = 2000;
    static constexpr int RestartGapMs = 10;

signals:
    // From the link's thread: the server was lost or found again.
    void audibilityChanged();

private:
    BellLink();

    void wake();
    void takeRequests();
    void onTimer();
    void armTimer(int ms);
    void connectToServer();
    void contextStateChanged();
    void serverLost();
    void setAudible(bool audible);
    void ringNow(BellVoice &voice);
    void startStream(BellVoice &voice);
    void restartStream(BellVoice &voice);
    void restartWaiting();
    void feed(BellVoice &voice, size_t bytes);
    void endStream(BellVoice &voice);
    static void cancel(pa_operation *&operation);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_mainloop_api *m_api = nullptr;
    int m_wakeFd = -1;
    int m_timerFd = -1;
    int m_restartFd = -1;
    pa_io_event *m_restartEvent = nullptr;
    pa_io_event *m_wakeEvent = nullptr;
    pa_io_event *m_timerEvent = nullptr;
    QElapsedTimer m_clock;

    QMutex m_requestsLock; // only around m_added, never across a call to libpulse
    std::vector<std::shared_ptr<BellVoice>> m_added;

    // On the link's thread.
    std::vector<std::shared_ptr<BellVoice>> m_voices;
    pa_context *m_context = nullptr;
    bool m_ready = false;
    int m_nextRetryMs = FirstRetryMs;
    std::atomic<bool> m_audible{true};
};

// One audio output for a bell, kept from the moment its sound is loaded to
// Close; rings go through the process's BellLink.
class BellOutput : public QObject, public Bell
{
    Q_OBJECT

public:
    BellOutput(std::shared_ptr<const wav::Sound> sound, std::function<void()> audibilityChanged,
               QObject *parent = nullptr);
    ~BellOutput() override;

    void play() override;
    bool isAudible() const override;

private:
    std::shared_ptr<BellLink> m_link;
    std::shared_ptr<BellVoice> m_voice;
};

// The plug-in's entry (a bells::Open): a BellOutput for `sound`.
extern "C" Q_DECL_EXPORT Bell *tavrin_bells_open(const std::shared_ptr<const wav::Sound> &sound,
                                                 const std::function<void()> &audibilityChanged);
