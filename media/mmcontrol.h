#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

class QSoundEffect;

// One bell channel, driven the way the timer drives it: set FileName, then the
// commands "Open", "Play", "Prev" and "Close". Open loads the file once, so a
// ring decodes nothing; "Play" starts the sound from its beginning and returns
// at once, and the sound plays on by itself. A channel that is not open
// ignores every command but "Open". A file that is missing or cannot be played
// opens silently and stays silent.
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

private:
    void open();
    void play();
    void close();

    QString m_fileName;
    State m_state = State::NotOpen;
    QUrl m_source;
    // Decoded once at Open; while it lives Qt's sample cache keeps the
    // samples, so a new player for the same file is ready at once.
    std::unique_ptr<QSoundEffect> m_sound;
    // The player of the latest ring.
    std::unique_ptr<QSoundEffect> m_voice;
    QElapsedTimer m_sinceRing;
};
