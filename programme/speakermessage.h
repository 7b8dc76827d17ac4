#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A short text from the chair to the speaker, shown on the speaker screen
// and the browser view until it is cleared. Whatever is given (from the
// window, or from the remote in a browser) is made one line: control
// characters become spaces, runs of blanks one space, and it is cut at
// MaxLength characters.
class SpeakerMessage : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 60;

    using QObject::QObject;

    // あと 1 分です / まとめてください / 質疑に移ってください / 時間です, in
    // the interface's language. What the chair types is never translated.
    static QStringList presets();
    // The text as it would be shown.
    static QString cleaned(const QString &text);

    QString text() const { return m_text; }
    bool isShown() const { return !m_text.isEmpty(); }
    // Each show counts, also of the same text again, so a view can flash it.
    quint64 serial() const { return m_serial; }

    // Shows the cleaned text; an empty one clears.
    void show(const QString &text);
    void clear();

signals:
    void changed(const QString &text, quint64 serial);

private:
    QString m_text;
    quint64 m_serial = 0;
};
