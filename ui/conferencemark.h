#pragma once

#include "mqttlink.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

// The room's connection to the conference, as a small line of text in a
// corner of the timer's window that the design's layout leaves black: clear
// of the clock, the banners, the buttons, the boxes and the programme strip,
// placed again after each layout of the window and each move of the strip.
// Without room for it anywhere it stays hidden rather than cover anything.
// Hidden while the room is not joined, and then the window is exactly as
// without it.
class ConferenceMark : public QLabel
{
    Q_OBJECT

public:
    // `window` is the timer's window, whose signal laidOut() places the mark.
    explicit ConferenceMark(QWidget *window);

    // `unencrypted`, `withoutPassword`: the organisers asked for a connection
    // without TLS or without a password, which the mark always says.
    void showStatus(const LinkStatus &status, bool unencrypted, bool withoutPassword);
    void clear();

    // The text for a status, as the mark words it; `secondsLeft` while
    // Waiting.
    static QString textFor(const LinkStatus &status, int secondsLeft, bool unencrypted, bool withoutPassword);

protected:
    // Words the status again in the new language.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void layOut();

private:
    void updateText();
    bool fitsAt(const QRect &place) const;

    QWidget *m_form;
    QPointer<QWidget> m_strip;
    LinkStatus m_status;
    QString m_fullText;
    bool m_unencrypted = false;
    bool m_withoutPassword = false;
    bool m_active = false;
    QElapsedTimer m_since;
    QTimer m_countdown;
};
