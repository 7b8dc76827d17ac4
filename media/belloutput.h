#pragma once

#include <atomic>
#include <memory>

#include <QAudioDevice>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>

#include "wavfile.h"

class QAudioSink;

// What one bell's audio output reads: the decoded sound from wherever the
// latest ring put it, then silence. Reads come from the audio output, which
// may run them on a thread of its own, so the position is atomic.
class BellVoice : public QIODevice
{
    Q_OBJECT

public:
    explicit BellVoice(std::shared_ptr<const wav::Sound> sound, QObject *parent = nullptr);

    // Starts the sound from its beginning at the next read.
    void restart();
    // Counts silence afresh from here and signals quiet() once `limit`
    // bytes of it have been read since the sound last ended.
    void watchForQuiet(qint64 limit);
    bool isQuiet() const;

    bool isSequential() const override;

signals:
    // Queued, so that no one acts on the output from inside its own read.
    void quiet();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    std::shared_ptr<const wav::Sound> m_sound;
    const int m_frameBytes;
    const char m_silence;
    std::atomic<qint64> m_position;
    std::atomic<qint64> m_quiet{0};
    std::atomic<qint64> m_quietLimit{0};
};

// One audio output for a bell, kept from the moment its sound is loaded to
// Close. Every ring plays through the same stream: it moves the voice back to
// the start and wakes the stream if it sleeps. The stream sleeps (is
// suspended, not closed) once the sound has ended and the server's buffer
// holds only silence, so an idle bell costs no wake-ups. A new stream is made
// only when the old one can no longer sound: it failed (the sound server went
// away), or the system's default output is another device now.
class BellOutput : public QObject
{
    Q_OBJECT

public:
    explicit BellOutput(std::shared_ptr<const wav::Sound> sound, QObject *parent = nullptr);
    ~BellOutput() override;

    void play();

private:
    bool canSound() const;
    void connectSink();
    void sleepIfQuiet();

    std::shared_ptr<const wav::Sound> m_sound;
    BellVoice m_voice;
    QMediaDevices m_devices;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
};
