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

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    std::shared_ptr<const wav::Sound> m_sound;
    const int m_frameBytes;
    const char m_silence;
    std::atomic<qint64> m_position;
};

// One audio output for a bell, kept from the moment its sound is loaded to
// Close. Every ring plays through the same stream, which runs on silence
// between rings: a ring only moves the voice back to the start. A new stream
// is made only when the old one can no longer sound: it failed (the sound
// server went away), or the system's default output is another device now.
//
// The stream is never suspended while idle: Qt 6.4 on PulseAudio aborts the
// process when a suspend or resume meets a server that has just gone away,
// while a running stream that loses its server merely fails.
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

    std::shared_ptr<const wav::Sound> m_sound;
    BellVoice m_voice;
    QMediaDevices m_devices;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
};
