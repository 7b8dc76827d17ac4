#include "mmcontrol.h"

#include <utility>

#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include "bell.h"
#include "plugins.h"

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
    return m_sound != nullptr;
}

bool MMControl::isSettled() const
{
    return m_state != State::NotOpen && !m_loading;
}

wav::Refusal MMControl::refusal() const
{
    return m_refusal;
}

bool MMControl::isAudible() const
{
    return m_audible;
}

void MMControl::open()
{
    if (m_state == State::Open)
        return;
    m_state = State::Open;
    // A bell file can be large or hostile; reading it here would hold up the
    // window's first frame, so a worker reads it.
    auto promise = std::make_shared<QPromise<wav::Loaded>>();
    m_loading = std::make_unique<QFutureWatcher<wav::Loaded>>();
    connect(m_loading.get(), &QFutureWatcherBase::finished, this, &MMControl::loaded);
    m_loading->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, path = m_fileName] {
        promise->start();
        promise->addResult(wav::load(path));
        promise->finish();
    });
}

void MMControl::loaded()
{
    const wav::Loaded result = m_loading->result();
    m_loading.reset();
    m_refusal = result.refusal;
    // A ring asked for while a refused file was loading must not sound when
    // the channel is opened again with another one.
    const bool ring = std::exchange(m_ringWhenLoaded, false);
    if (!result.sound)
        return;
    m_sound = result.sound;
    if (ring) {
        connectOutput();
        if (m_output)
            m_output->play();
        return;
    }
    // Opening an output talks to the sound server, which would hold up the
    // window's first frame when the channels open at start-up; a ring before
    // then opens it at once.
    QTimer::singleShot(OutputDelayMs, this, &MMControl::connectOutput);
}

void MMControl::connectOutput()
{
    if (m_state != State::Open || !m_sound || m_output || m_outputUnavailable)
        return;
    // The loader keeps the plug-in once loaded, for every channel after this one.
    QString why;
    const auto open = plugins::entryAs<bells::Open>(bells::Plugin, bells::OpenEntry, &why);
    if (!open) {
        m_outputUnavailable = true;
        emit outputUnavailable(why);
        return;
    }
    m_output.reset(open(m_sound, [this] { followAudibility(); }));
    followAudibility();
}

void MMControl::followAudibility()
{
    const bool audible = !m_output || m_output->isAudible();
    if (std::exchange(m_audible, audible) != audible)
        emit audibleChanged(audible);
}

void MMControl::play()
{
    if (m_state != State::Open)
        return;
    emit rang();
    if (m_loading) {
        m_ringWhenLoaded = true;
        return;
    }
    connectOutput();
    if (m_output)
        m_output->play();
}

void MMControl::close()
{
    if (m_state != State::Open)
        return;
    m_state = State::Closed;
    // The worker may still be reading; its result is dropped with the
    // watcher, and a ring that waited for it with it.
    m_loading.reset();
    m_ringWhenLoaded = false;
    m_output.reset();
    m_sound.reset();
    followAudibility();
}
