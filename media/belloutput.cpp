#include "belloutput.h"

#include <algorithm>
#include <cstring>

#include <QAudioSink>

namespace {

// The stream always holds about this much ahead of the ear, so it is also
// how late a ring can start. Qt 6.4 on PulseAudio feeds the stream from the
// GUI thread in 20 ms periods and grants about 70% of the size asked for.
// Asked for 50 or 55 ms the stream starved for good after its first period;
// at 70 ms long bells had drop-outs; 100 ms (70 granted) played every format
// cleanly, with rings heard about 45 ms after Play.
constexpr qint64 BufferUs = 100'000;

} // namespace

BellVoice::BellVoice(std::shared_ptr<const wav::Sound> sound, QObject *parent)
    : QIODevice(parent)
    , m_sound(std::move(sound))
    , m_frameBytes(std::max(1, m_sound->format.bytesPerFrame()))
    // Unsigned 8-bit samples are silent at their middle value.
    , m_silence(m_sound->format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0))
    , m_position(m_sound->samples.size())
{
}

void BellVoice::restart()
{
    m_position.store(0);
}

bool BellVoice::isSequential() const
{
    return true;
}

// Always fills whole frames up to the size asked for: the stream never runs
// dry, so a ring starts at once instead of waiting for the stream to refill.
qint64 BellVoice::readData(char *data, qint64 maxSize)
{
    const qint64 wanted = maxSize / m_frameBytes * m_frameBytes;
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

qint64 BellVoice::writeData(const char *, qint64)
{
    return -1;
}

BellOutput::BellOutput(std::shared_ptr<const wav::Sound> sound, QObject *parent)
    : QObject(parent)
    , m_sound(sound)
    , m_voice(std::move(sound))
{
    // Unbuffered: QIODevice would otherwise read 16 kB ahead, and a ring
    // would wait until the stream had played all of that.
    m_voice.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, [this] {
        if (!canSound())
            connectSink();
    });
    connectSink();
}

BellOutput::~BellOutput()
{
    if (m_sink)
        m_sink->stop();
}

// Asks at each ring whether the default output changed, for back ends that
// report the change without a signal. PulseAudio itself moves a running
// stream to the new default sink, which Qt 6.4 neither signals nor reports.
void BellOutput::play()
{
    if (!canSound())
        connectSink();
    if (!m_sink)
        return;
    m_voice.restart();
}

bool BellOutput::canSound() const
{
    if (!m_sink || m_sink->state() == QAudio::StoppedState)
        return false;
    const QAudio::Error error = m_sink->error();
    if (error == QAudio::OpenError || error == QAudio::FatalError)
        return false;
    return QMediaDevices::defaultAudioOutput() == m_device;
}

void BellOutput::connectSink()
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device = QMediaDevices::defaultAudioOutput();
    if (m_device.isNull())
        return;
    m_sink = std::make_unique<QAudioSink>(m_device, m_sound->format);
    m_sink->setBufferSize(m_sound->format.bytesForDuration(BufferUs));
    m_sink->start(&m_voice);
}
