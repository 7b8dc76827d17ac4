#include "belloutput.h"

#include <algorithm>
#include <cerrno>
#include <type_traits>

#include <QMutexLocker>

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// What the server keeps queued of a sounding bell: enough that a link thread
// held up by a busy machine for a good part of it does not break the sound,
// while the server asks for more a few times a second.
constexpr qint64 QueuedUs = 250'000;

pa_sample_spec sampleSpecOf(const wav::Format &f)
{
    pa_sample_spec spec{};
    switch (f.sample) {
    case wav::SampleType::UInt8:
        spec.format = PA_SAMPLE_U8;
        break;
    case wav::SampleType::Int16:
        spec.format = PA_SAMPLE_S16NE;
        break;
    case wav::SampleType::Int32:
        spec.format = PA_SAMPLE_S32NE;
        break;
    case wav::SampleType::Float:
        spec.format = PA_SAMPLE_FLOAT32NE;
        break;
    }
    spec.rate = uint32_t(f.rate);
    spec.channels = uint8_t(f.channels);
    return spec;
}

// A stream whose bell is done with it: disconnected as soon as the server has
// made it, and let go of by the context once it has ended.
void retiredStreamStateChanged(pa_stream *stream, void *)
{
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
}

} // namespace

BellVoice::BellVoice(std::shared_ptr<const wav::Sound> sound)
    : sound(std::move(sound))
{
}

std::shared_ptr<BellLink> BellLink::shared()
{
    static std::weak_ptr<BellLink> current;
    std::shared_ptr<BellLink> link = current.lock();
    if (!link) {
        link.reset(new BellLink);
        current = link;
    }
    return link;
}

BellLink::BellLink()
{
    m_clock.start();
    m_loop = pa_threaded_mainloop_new();
    m_api = pa_threaded_mainloop_get_api(m_loop);
    pa_threaded_mainloop_set_name(m_loop, "bells");
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const auto onWake = [](pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *link) {
        eventfd_t count;
        ::eventfd_read(fd, &count);
        static_cast<BellLink *>(link)->takeRequests();
    };
    const auto onTimer = [](pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *link) {
        // A timerfd is read as an eventfd is: one 8-byte count.
        eventfd_t expirations;
        if (::eventfd_read(fd, &expirations) == 0)
            static_cast<BellLink *>(link)->onTimer();
    };
    m_wakeEvent = m_api->io_new(m_api, m_wakeFd, PA_IO_EVENT_INPUT, onWake, this);
    m_timerEvent = m_api->io_new(m_api, m_timerFd, PA_IO_EVENT_INPUT, onTimer, this);
    m_restartFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const auto onRestart = [](pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *link) {
        eventfd_t expirations;
        if (::eventfd_read(fd, &expirations) == 0)
            static_cast<BellLink *>(link)->restartWaiting();
    };
    m_restartEvent = m_api->io_new(m_api, m_restartFd, PA_IO_EVENT_INPUT, onRestart, this);
    // The first connection is made on the link's thread, like every other.
    armTimer(0);
    pa_threaded_mainloop_start(m_loop);
}

BellLink::~BellLink()
{
    pa_threaded_mainloop_lock(m_loop);
    for (const auto &voice : m_voices)
        endStream(*voice);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_api->io_free(m_wakeEvent);
    m_api->io_free(m_timerEvent);
    m_api->io_free(m_restartEvent);
    pa_threaded_mainloop_unlock(m_loop);
    // Waits for the link's thread to end, so that nothing of libpulse runs
    // while the process goes on to take down what it used.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    ::close(m_wakeFd);
    ::close(m_timerFd);
    ::close(m_restartFd);
}

void BellLink::add(const std::shared_ptr<BellVoice> &voice)
{
    {
        QMutexLocker lock(&m_requestsLock);
        m_added.push_back(voice);
    }
    wake();
}

void BellLink::ring(BellVoice &voice)
{
    voice.ringAsked.store(true);
    wake();
}

void BellLink::remove(BellVoice &voice)
{
    voice.closed.store(true);
    wake();
}

bool BellLink::isAudible() const
{
    return m_audible.load();
}

void BellLink::wake()
{
    ::eventfd_write(m_wakeFd, 1);
}

void BellLink::takeRequests()
{
    {
        QMutexLocker lock(&m_requestsLock);
        m_voices.insert(m_voices.end(), m_added.begin(), m_added.end());
        m_added.clear();
    }
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        BellVoice &voice = **it;
        if (voice.closed.load()) {
            endStream(voice);
            it = m_voices.erase(it);
            continue;
        }
        if (voice.ringAsked.exchange(false))
            ringNow(voice);
        ++it;
    }
}

void BellLink::armTimer(int ms)
{
    itimerspec when{};
    // A zero time would disarm the timer; a nanosecond fires at once.
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1'000'000 + 1;
    ::timerfd_settime(m_timerFd, 0, &when, nullptr);
}

// Without a context, it is time to try the server again; with one that is
// not ready yet, the server has not answered in time.
void BellLink::onTimer()
{
    if (!m_context)
        connectToServer();
    else if (!m_ready)
        serverLost();
}

void BellLink::connectToServer()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tavrin");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "tavrin");
    m_context = pa_context_new_with_proplist(m_api, "Tavrin", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        serverLost();
        return;
    }
    m_ready = false;
    pa_context_set_state_callback(
        m_context, [](pa_context *, void *link) { static_cast<BellLink *>(link)->contextStateChanged(); }, this);
    armTimer(ConnectTimeoutMs);
    // Never start a server of our own: the user's session has one or not.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        serverLost();
}

void BellLink::contextStateChanged()
{
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY) {
        m_ready = true;
        m_nextRetryMs = FirstRetryMs;
        const itimerspec disarmed{};
        ::timerfd_settime(m_timerFd, 0, &disarmed, nullptr);
        setAudible(true);
        const qint64 now = m_clock.elapsed();
        for (const auto &voice : m_voices) {
            const qint64 since = std::exchange(voice->waitingSinceMs, -1);
            if (since >= 0 && now - since <= PendingRingMs)
                startStream(*voice);
        }
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        serverLost();
    }
}

// The server went away, refused us or did not answer: every stream with it
// is gone, and the server is tried again a little later each time.
void BellLink::serverLost()
{
    if (m_context) {
        for (const auto &voice : m_voices)
            endStream(*voice);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_ready = false;
    setAudible(false);
    armTimer(m_nextRetryMs);
    m_nextRetryMs = std::min(2 * m_nextRetryMs, LongestRetryMs);
}

void BellLink::setAudible(bool audible)
{
    if (m_audible.exchange(audible) != audible)
        emit audibilityChanged();
}

void BellLink::ringNow(BellVoice &voice)
{
    if (m_ready) {
        startStream(voice);
        return;
    }
    voice.waitingSinceMs = m_clock.elapsed();
    // A ring gives a server that has come back its chance at once.
    if (!m_context) {
        m_nextRetryMs = FirstRetryMs;
        connectToServer();
    }
}

void BellLink::startStream(BellVoice &voice)
{
    if (voice.stream) {
        // One the server is still making has had nothing of the sound yet.
        if (pa_stream_get_state(voice.stream) == PA_STREAM_READY)
            restartStream(voice);
        return;
    }
    const pa_sample_spec spec = sampleSpecOf(voice.sound->format);
    // The name a desktop's volume control lists under the application
    // "Tavrin". One fixed word in either language of the interface: the
    // stream is made here, on the bells' own thread, the moment a bell is to
    // sound, and nothing but the sound is done on that path.
    pa_stream *stream = pa_stream_new(m_context, "ベル", &spec, nullptr);
    if (!stream)
        return;
    // The voice outlives its streams: a voice is let go of only after its
    // stream has been ended, and every call back comes on this thread.
    voice.link = this;
    pa_stream_set_state_callback(
        stream,
        [](pa_stream *s, void *v) {
            auto *voice = static_cast<BellVoice *>(v);
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)) && voice->stream == s)
                voice->link->endStream(*voice);
        },
        &voice);
    pa_stream_set_write_callback(
        stream,
        [](pa_stream *, size_t bytes, void *v) {
            auto *voice = static_cast<BellVoice *>(v);
            voice->link->feed(*voice, bytes);
        },
        &voice);
    // The stream has run dry: once all of the sound was handed over, it has
    // played out. (A drain would do the same, but every ring that comes
    // before it is answered leaves one waiting at the server.)
    pa_stream_set_underflow_callback(
        stream,
        [](pa_stream *, void *v) {
            auto *voice = static_cast<BellVoice *>(v);
            if (voice->written == voice->sound->samples.size())
                voice->link->endStream(*voice);
        },
        &voice);
    voice.stream = stream;
    voice.written = 0;
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(QueuedUs, &spec));
    // Playing starts with the first frame handed over, which is the whole
    // queue at once: the sound is all in memory.
    attr.prebuf = uint32_t(pa_frame_size(&spec));
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        endStream(voice);
}

void BellLink::restartStream(BellVoice &voice)
{
    const qint64 sinceMs = m_clock.elapsed() - voice.restartedAtMs;
    if (voice.flush || sinceMs < RestartGapMs) {
        voice.restartWanted = true;
        if (!voice.flush) {
            itimerspec when{};
            when.it_value.tv_nsec = long(RestartGapMs - sinceMs) * 1'000'000;
            ::timerfd_settime(m_restartFd, 0, &when, nullptr);
        }
        return;
    }
    voice.restartedAtMs = m_clock.elapsed();
    voice.flush = pa_stream_flush(
        voice.stream,
        [](pa_stream *, int, void *v) {
            auto *voice = static_cast<BellVoice *>(v);
            pa_operation_unref(std::exchange(voice->flush, nullptr));
            if (std::exchange(voice->restartWanted, false))
                voice->link->restartStream(*voice);
        },
        &voice);
    voice.written = 0;
    // The server asks for more once it has taken the flush; the start of the
    // sound goes with it at once.
    feed(voice, pa_stream_get_buffer_attr(voice.stream)->tlength);
}

void BellLink::restartWaiting()
{
    for (const auto &voice : m_voices) {
        if (voice->stream && !voice->flush && std::exchange(voice->restartWanted, false))
            restartStream(*voice);
    }
}

void BellLink::feed(BellVoice &voice, size_t bytes)
{
    const QByteArray &samples = voice.sound->samples;
    const size_t count = std::min(bytes, size_t(samples.size() - voice.written));
    if (count > 0
        && pa_stream_write(voice.stream, samples.constData() + voice.written, count, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        endStream(voice);
        return;
    }
    voice.written += qsizetype(count);
}

void BellLink::cancel(pa_operation *&operation)
{
    if (pa_operation *o = std::exchange(operation, nullptr)) {
        pa_operation_cancel(o);
        pa_operation_unref(o);
    }
}

void BellLink::endStream(BellVoice &voice)
{
    cancel(voice.flush);
    voice.restartWanted = false;
    pa_stream *stream = std::exchange(voice.stream, nullptr);
    if (!stream)
        return;
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, retiredStreamStateChanged, nullptr);
    // A stream the server has yet to make is disconnected once it has.
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

BellOutput::BellOutput(std::shared_ptr<const wav::Sound> sound, std::function<void()> audibilityChanged,
                       QObject *parent)
    : QObject(parent)
    , m_link(BellLink::shared())
    , m_voice(std::make_shared<BellVoice>(std::move(sound)))
{
    connect(m_link.get(), &BellLink::audibilityChanged, this, std::move(audibilityChanged), Qt::QueuedConnection);
    m_link->add(m_voice);
}

BellOutput::~BellOutput()
{
    m_link->remove(*m_voice);
}

void BellOutput::play()
{
    m_link->ring(*m_voice);
}

bool BellOutput::isAudible() const
{
    return m_link->isAudible();
}

Bell *tavrin_bells_open(const std::shared_ptr<const wav::Sound> &sound,
                        const std::function<void()> &audibilityChanged)
{
    return new BellOutput(sound, audibilityChanged);
}

static_assert(std::is_same_v<decltype(&tavrin_bells_open), bells::Open>,
              "the entry is made the way the channels call it");
