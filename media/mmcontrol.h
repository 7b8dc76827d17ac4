#pragma once

#include <memory>

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include "wavfile.h"

class Bell;

// One bell channel, driven the way the timer drives it: set FileName, then the
// commands "Open", "Play", "Prev" and "Close". Open returns at once: the file
// is checked and decoded on a worker thread, and a ring that comes before
// that is done sounds as soon as it is. From then to Close the channel keeps
// one audio output, and "Play" starts the sound in it from its beginning and
// returns at once; the sound plays on by itself. A channel that is not open
// ignores every command but "Open". A file that is missing or is not a bell
// the channel can play (see wav::load) opens silently and stays silent.
//
// The audio output comes from the plug-in "tavrin-bells" (see bell.h),
// loaded when the first channel opens its output. Without it every channel
// stays silent, and each tells so once with outputUnavailable(). With it, a
// channel whose output cannot reach a sound server is not audible until the
// output has found one again, and tells each change with audibleChanged().
class MMControl : public QObject
{
    Q_OBJECT

public:
    enum class State { NotOpen, Open, Closed };

    explicit MMControl(QObject *parent = nullptr);
    ~MMControl() override;

    QString FileName() const;
    void setFileName(const QString &fileName);
    void setCommand(const QString &command);

    State state() const;
    // True once the file has been decoded and the channel can sound.
    bool isLoaded() const;
    // False while the file is still being read after Open.
    bool isSettled() const;
    // Why the file was refused, once settled; wav::Refusal::None otherwise.
    wav::Refusal refusal() const;
    // False while the channel's output has no sound server to play through;
    // true without an output (see outputUnavailable() for that).
    bool isAudible() const;

signals:
    // An open channel was asked to ring, whether or not it can sound.
    void rang();
    // This channel cannot have an audio output, for the reason given (in
    // Japanese), and stays silent. Emitted once in the channel's life.
    void outputUnavailable(const QString &why);
    // isAudible() changed.
    void audibleChanged(bool audible);

private:
    void open();
    void play();
    void close();
    void loaded();
    void connectOutput();
    void followAudibility();

    static constexpr int OutputDelayMs = 500;

    QString m_fileName;
    State m_state = State::NotOpen;
    std::unique_ptr<QFutureWatcher<wav::Loaded>> m_loading;
    wav::Refusal m_refusal = wav::Refusal::None;
    bool m_ringWhenLoaded = false;
    std::shared_ptr<const wav::Sound> m_sound;
    std::unique_ptr<Bell> m_output;
    bool m_outputUnavailable = false;
    bool m_audible = true;
};
