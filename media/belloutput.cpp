#include "belloutput.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <QAudioSink>
#include <QMutexLocker>

namespace {

// Measured on PulseAudio with Qt 6.4, where the stream is granted about 60%
// of the buffer asked for (120 ms of 200):
// - While a bell sounds the whole buffer is kept full, so a feeder held up
//   for up to 120 ms by a busy machine does not break the sound.
// - Between rings only IdleAheadUs of silence is queued, and that is what a
//   ring waits behind: with 10 ms feeds, rings were heard 15 to 20 ms after
//   Play, idle or with twice as many busy threads as cores. A queue of
//   silence that runs dry is harmless: the ring refills it at once.
constexpr qint64 BufferUs = 200'000;
constexpr qint64 IdleAheadUs = 15'000;
constexpr int FeedMs = 10;

QAudioFormat audioFormatOf(const wav::Format &f)
{
    QAudioFormat format;
    format.setSampleRate(f.rate);
    format.setChannelCount(f.channels);
    switch (f.sample) {
    case wav::SampleType::UInt8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case wav::SampleType::Int16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case wav::SampleType::Int32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    case wav::SampleType::Float:
        format.setSampleFormat(QAudioFormat::Float);
        break;
    }
    return format;
}

bool isRunning(const QAudioSink &sink)
{
    const QAudio::Error error = sink.error();
    return sink.state() != QAudio::StoppedState && error != QAudio::OpenError
        && error != QAudio::FatalError;
}

} // namespace

BellVoice::BellVoice(std::shared_ptr<const wav::Sound> sound)
    : m_sound(std::move(sound))
    , m_frameBytes(std::max(1, m_sound->format.bytesPerFrame()))
    // Unsigned 8-bit samples are silent at their middle value.
    , m_silence(m_sound->format.sample == wav::SampleType::UInt8 ? char(0x80) : char(0))
    , m_position(m_sound->samples.size())
{
}

void BellVoice::restart()
{
    m_position.store(0);
}

void BellVoice::hush()
{
    m_position.store(m_sound->samples.size());
}

bool BellVoice::isSounding() const
{
    return m_position.load() < m_sound->samples.size();
}

qint64 BellVoice::fill(char *data, qint64 size)
{
    const qint64 wanted = size / m_frameBytes * m_frameBytes;
    const QByteArray &samples = m_sound->samples;
    qint64 position = m_position.load();
    qint64 sound = 0;
    if (position < samples.size()) {
        sound = std::min(wanted, samples.size() - position);
        std::memcpy(data, samples.constData() + position, size_t(sound));
        // A ring in the meantime has moved the voice back to the start; it wins.
        m_position.compare_exchange_strong(position, position + sound);
    }
    std::memset(data + sound, m_silence, size_t(wanted - sound));
    return wanted;
}

BellStream::BellStream(std::shared_ptr<const wav::Sound> sound)
    : m_voice(sound)
    , m_format(audioFormatOf(sound->format))
    , m_feeder(this)
{
    m_feeder.setTimerType(Qt::PreciseTimer);
    m_feeder.setInterval(FeedMs);
    connect(&m_feeder, &QTimer::timeout, this, &BellStream::feed);
}

BellStream::~BellStream() = default;

void BellStream::ring()
{
    if (!isRunning()) {
        reopen(true);
        return;
    }
    m_voice.restart();
    // Whether the output is still the default is asked on the audio thread:
    // for back ends that report a change without a signal. PulseAudio itself
    // moves a running stream to the new default sink, which Qt 6.4 neither
    // signals nor reports.
    if (!m_checkPending.exchange(true))
        QMetaObject::invokeMethod(this, &BellStream::checkOutput, Qt::QueuedConnection);
}

bool BellStream::isRunning() const
{
    return m_running.load();
}

void BellStream::start()
{
    m_devices = std::make_unique<QMediaDevices>();
    connect(m_devices.get(), &QMediaDevices::audioOutputsChanged, this, [this] {
        if (!isRunning() || QMediaDevices::defaultAudioOutput() != m_device)
            reopen(false);
    });
    reopen(false);
}

void BellStream::shutDown()
{
    close();
    m_devices.reset();
}

void BellStream::checkOutput()
{
    m_checkPending.store(false);
    if (m_devices && QMediaDevices::defaultAudioOutput() != m_device)
        reopen(true);
}

void BellStream::reopen(bool ring)
{
    QMutexLocker lock(&m_lock);
    m_ringWanted = m_ringWanted || ring;
    if (m_openPending)
        return;
    m_openPending = true;
    QMetaObject::invokeMethod(this, &BellStream::open, Qt::QueuedConnection);
}

void BellStream::open()
{
    bool ring = false;
    {
        QMutexLocker lock(&m_lock);
        std::swap(ring, m_ringWanted);
        m_openPending = false;
    }
    close();
    if (!m_devices)
        return;
    m_device = QMediaDevices::defaultAudioOutput();
    if (m_device.isNull())
        return;
    // A ring while there was no stream to play it stays unheard.
    if (ring)
        m_voice.restart();
    else
        m_voice.hush();
    m_sink = std::make_unique<QAudioSink>(m_device, m_format);
    m_sink->setBufferSize(m_format.bytesForDuration(BufferUs));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &BellStream::follow);
    m_input = m_sink->start();
    m_chunk.resize(std::max<qsizetype>(m_sink->bufferSize(), m_format.bytesPerFrame()));
    m_chunkStart = m_chunkEnd = 0;
    m_idleAhead = m_format.bytesForDuration(IdleAheadUs);
    follow();
    feed();
    m_feeder.start();
}

// Tops the stream up: to the whole buffer while the bell sounds, to a few
// milliseconds of silence between rings.
void BellStream::feed()
{
    if (!m_input)
        return;
    qint64 free = m_sink->bytesFree();
    if (!m_voice.isSounding())
        free = std::min(free, m_idleAhead - (m_sink->bufferSize() - free));
    while (free > 0) {
        if (m_chunkStart == m_chunkEnd) {
            m_chunkStart = 0;
            m_chunkEnd = m_voice.fill(m_chunk.data(), std::min<qint64>(free, m_chunk.size()));
            if (m_chunkEnd == 0)
                return;
        }
        const qint64 written = m_input->write(m_chunk.constData() + m_chunkStart,
                                              std::min(free, m_chunkEnd - m_chunkStart));
        if (written <= 0)
            return;
        m_chunkStart += written;
        free -= written;
    }
}

void BellStream::follow()
{
    m_running.store(m_sink && ::isRunning(*m_sink));
}

void BellStream::close()
{
    m_running.store(false);
    m_feeder.stop();
    m_input = nullptr;
    if (!m_sink)
        return;
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink.reset();
}

BellOutput::BellOutput(std::shared_ptr<const wav::Sound> sound, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_stream(new BellStream(std::move(sound)))
{
    m_thread->setObjectName(QStringLiteral("bell"));
    m_stream->moveToThread(m_thread);
    m_thread->start(QThread::TimeCriticalPriority);
    QMetaObject::invokeMethod(m_stream, &BellStream::start, Qt::QueuedConnection);
}

BellOutput::~BellOutput()
{
    QMetaObject::invokeMethod(m_stream, &BellStream::shutDown, Qt::QueuedConnection);
    m_thread->quit();
    if (!m_thread->wait(CloseWaitMs))
        return; // still waiting for the server: both stay with the thread
    delete m_stream;
    delete m_thread;
}

void BellOutput::play()
{
    m_stream->ring();
}

Bell *tavrin_bells_open(const std::shared_ptr<const wav::Sound> &sound)
{
    return new BellOutput(sound);
}

static_assert(std::is_same_v<decltype(&tavrin_bells_open), bells::Open>,
              "the entry is made the way the channels call it");
