#include "mmcontrol.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QtEndian>

namespace {

// Qt's sample loader waits for more data when a WAV file ends early (an empty
// file, a cut-off header, data shorter than its chunk says). That load never
// finishes, and while it hangs, every release of a sound blocks the GUI
// thread for good, for instance at Close. So only a complete WAV file is
// handed to QSoundEffect: RIFF/WAVE, a format chunk, then a data chunk that
// lies wholly inside the file.
bool isCompleteWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const qint64 size = qFromLittleEndian<quint32>(header.constData() + 4);
        const qint64 left = file.size() - file.pos();
        if (header.startsWith("data"))
            return haveFormat && size > 0 && size <= left;
        if (size > left)
            return false;
        if (header.startsWith("fmt "))
            haveFormat = size >= 16;
        file.seek(file.pos() + size + (size & 1));
    }
}

} // namespace

MMControl::MMControl(QObject *parent)
    : QObject(parent)
{
}

MMControl::~MMControl() = default;

QString MMControl::FileName() const
{
    return m_fileName;
}

void MMControl::setFileName(const QString &fileName)
{
    m_fileName = fileName;
}

// "Prev" rewinds for the next "Play". Every play() starts from the beginning
// already, so "Prev" has nothing to do and the sound just started plays on.
// Any other string does nothing either.
void MMControl::setCommand(const QString &command)
{
    if (command == QLatin1String("Open"))
        open();
    else if (command == QLatin1String("Play"))
        play();
    else if (command == QLatin1String("Close"))
        close();
}

MMControl::State MMControl::state() const
{
    return m_state;
}

bool MMControl::isLoaded() const
{
    return m_sound && m_sound->status() == QSoundEffect::Ready;
}

void MMControl::open()
{
    if (m_state == State::Open)
        return;
    m_state = State::Open;
    const QFileInfo file(m_fileName);
    // Anything but a complete WAV file leaves the channel open and silent,
    // without a word.
    if (m_fileName.isEmpty() || !file.isFile() || !isCompleteWav(file.absoluteFilePath()))
        return;
    m_source = QUrl::fromLocalFile(file.absoluteFilePath());
    m_sound = std::make_unique<QSoundEffect>();
    m_sound->setSource(m_source);
}

void MMControl::play()
{
    // A ring may come while the file is still loading (start-up can ring
    // right after Open); the new player then starts as soon as it is loaded.
    if (m_state != State::Open || !m_sound || m_sound->status() == QSoundEffect::Error)
        return;
    // Rings this close together are one ring to the ear. Starting a stream
    // for each of them only churns PulseAudio's client library, which was
    // seen to abort at hundreds of new streams a second.
    constexpr qint64 SameRingMs = 100;
    if (m_voice && m_sinceRing.isValid() && m_sinceRing.elapsed() < SameRingMs)
        return;
    m_sinceRing.start();
    // Every ring gets a fresh player. Restarting one QSoundEffect on
    // PulseAudio shrinks its stream buffer each time until the sound drops
    // out after a handful of rings. Replacing the player also cuts off the
    // previous ring of this channel, so the bell always starts from its
    // beginning.
    m_voice = std::make_unique<QSoundEffect>();
    m_voice->setSource(m_source);
    m_voice->play();
}

void MMControl::close()
{
    if (m_state != State::Open)
        return;
    m_state = State::Closed;
    m_voice.reset();
    m_sound.reset();
}
