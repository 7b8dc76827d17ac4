#include "mmcontrol.h"

#include <QFileInfo>
#include <QSoundEffect>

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

void MMControl::setCommand(const QString &command)
{
    if (command == QLatin1String("Open"))
        open();
    else if (command == QLatin1String("Play"))
        play();
    // "Prev" rewinds for the next "Play"; play() below always starts from
    // the beginning already, so there is nothing to do and the sound that
    // has just started plays on.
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
    // Only an existing, readable, ordinary file gets a sound object; anything
    // else leaves the channel open and silent without a word.
    if (m_fileName.isEmpty() || !file.isFile() || !file.isReadable())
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
