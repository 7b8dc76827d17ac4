#pragma once

#include "session.h"

#include <QList>
#include <QPointer>
#include <QRgb>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class Form1;
class QLabel;
class SpeakerMessage;

// A talk's number as printed, else "No. n" for its place in the programme.
QString talkNumber(const TalkSummary &talk);

// The session on the chair's window: the current talk, the next one and how
// the session keeps to its plan, in lines under the banners and right of the
// check boxes, where the design's layout leaves the window black. It shows
// also that a message to the speaker is up, and a hint of the programme for
// a few seconds. With nothing of these to show it is hidden, and the window
// is exactly as without it. It changes only when what it shows changes, and
// is laid out again only after the window has been.
class ProgrammeStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HintMilliseconds = 4000;

    explicit ProgrammeStrip(Form1 *form);

    // Shows what the session and the message hold now and at each change.
    void follow(const Session *session, const SpeakerMessage *message);

    void showFace(const SessionFace &face);
    // An empty text: no message is up.
    void showMessage(const QString &text);
    // Replaces the pace line for HintMilliseconds.
    void showHint(const QString &text);

    // The lines as the strip words them.
    static QString currentLine(const TalkSummary &talk);
    static QString nextLine(const TalkSummary &talk);
    static QString messageLine(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Line
    {
        QLabel *label;
        QString text;
    };

    QLabel *addLabel(const char *name, QRgb fore, std::optional<QRgb> back = std::nullopt);
    void retranslate();
    QString pace() const;
    QList<Line> linesToShow() const;
    void endHint();
    void layOut();
    QRect freeArea() const;

    Form1 *m_form;
    QWidget *m_clock;
    QList<QWidget *> m_banners;
    QList<QWidget *> m_checkBoxes;
    QLabel *m_message;
    QLabel *m_current;
    QLabel *m_next;
    QLabel *m_pace;
    QLabel *m_hintLabel;
    QPointer<const Session> m_session;
    SessionFace m_face;
    QString m_messageText;
    QString m_hint;
    QTimer m_hintTimer;
};
