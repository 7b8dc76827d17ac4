#pragma once

#include <atomic>
#include <memory>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "bell.h"
#include "wavfile.h"

class QAudioSink;
class QIODevice;

// One bell's sound as its audio output takes it: the decoded samples from
// wherever the latest ring put them, then silence. The output is fed on its
// own thread while rings come from the caller's, so the position is atomic.
class BellVoice
{
public:
    explicit BellVoice(std::shared_ptr<const wav::Sound> sound);

    // Starts the sound from its beginning at the next fill.
    void restart();
    // Drops whatever is left of the sound: the next fill is silence.
    void hush();
    bool isSounding() const;
    // Fills as many whole frames as fit in `size` bytes and returns their size.
    qint64 fill(char *data, qint64 size);

private:
    std::shared_ptr<const wav::Sound> m_sound;
    const int m_frameBytes;
    const char m_silence;
    std::atomic<qint64> m_position;
};

// The audio stream of one bell, living on the bell's audio thread and fed
// from there a few milliseconds at a time, so a busy GUI thread cannot
// starve it and a small buffer is enough. Everything that talks to the
// sound server happens on that thread, the devices included, so a server
// that hangs holds up the bell and never the caller. Rings and requests for
// a new stream may come from any thread and never wait for the audio thread.
class BellStream : public QObject
{
    Q_OBJECT

public:
    explicit BellStream(std::shared_ptr<const wav::Sound> sound);
    ~BellStream() override;

    // Starts the sound in the running stream, or in a new one when there is
    // none; a stream on an output that is no longer the default is replaced,
    // with the sound starting in the new one.
    void ring();
    // Whether the stream made last is running.
    bool isRunning() const;
    // On the audio thread: follows the system's outputs from now on and
    // makes the first stream, on the default output.
    void start();
    // On the audio thread: stops and drops the stream and stops following.
    void shutDown();

private:
    // Asks the audio thread for a new stream on the default output; when
    // `ring`, the sound starts in it. Requests made before the audio thread
    // gets to the first are folded into it.
    void reopen(bool ring);
    void open();
    void close();
    void feed();
    void follow();
    void checkOutput();

    BellVoice m_voice;
    const QAudioFormat m_format;
    std::unique_ptr<QMediaDevices> m_devices;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr;
    QTimer m_feeder;
    // Samples taken from the voice that the stream has not accepted yet.
    QByteArray m_chunk;
    qint64 m_chunkStart = 0;
    qint64 m_chunkEnd = 0;
    qint64 m_idleAhead = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_checkPending{false};
    QMutex m_lock;
    bool m_ringWanted = false;
    bool m_openPending = false;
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
class BellOutput : public QObject, public Bell
{
    Q_OBJECT

public:
    explicit BellOutput(std::shared_ptr<const wav::Sound> sound, QObject *parent = nullptr);
    ~BellOutput() override;

    void play() override;

private:
    // How long closing waits for the audio thread; one held up by a server
    // that does not answer is left to end with the process.
    static constexpr int CloseWaitMs = 500;

    QThread *m_thread;
    BellStream *m_stream;
};

// The plug-in's entry (a bells::Open): a BellOutput for `sound`.
extern "C" Q_DECL_EXPORT Bell *tavrin_bells_open(const std::shared_ptr<const wav::Sound> &sound);
