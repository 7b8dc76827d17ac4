#pragma once

#include "clockface.h"

#include <QTimer>
#include <QWidget>

class Label;
class QScreen;

// The clock for the speaker: only the clock and the phase banner on black,
// laid out like the main window's for its own size, showing what the clock
// source publishes in the same call that publishes it. It holds no controls
// and never takes the keyboard focus.
class SpeakerScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SpeakerScreen(const ClockSource *source, QWidget *parent = nullptr);

    // Borderless and full screen on `screen`.
    void showFullScreenOn(QScreen *screen);
    // An ordinary resizable window, for a desk with one screen.
    void showAsWindow();
    bool isOnItsOwnScreen() const { return m_fullScreen; }

    void showFace(const ClockFace &face);

    // The talk being timed (its number and the presenting speaker), in a
    // small line above the clock; an empty one shows nothing.
    void showTalk(const QString &line);
    // The chair's message, in a band of its own under the banners. Each new
    // serial flashes it, FlashCount times inverted within 1.5 s, after
    // which it stays until an empty text clears it.
    void showMessage(const QString &text, quint64 serial);
    static constexpr int FlashCount = 3;
    static constexpr int FlashHalfPeriodMs = 250;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void setFrameless(bool frameless);
    void layOut();
    // A banner caption or the clock's number of characters differs.
    bool sizesDiffer(const ClockFace &face) const;
    void layOutTalk();
    void layOutMessage();
    int smallestLine() const;
    void flashStep();
    void setBandInverted(bool inverted);

    Label *m_clock = nullptr;
    Label *m_talk = nullptr;
    Label *m_discussion = nullptr;
    Label *m_over = nullptr;
    Label *m_talkLine = nullptr;
    Label *m_band = nullptr;
    QString m_talkText;
    QString m_messageText;
    QTimer m_flash;
    bool m_bandAbove = false; // no room under the banners: the band is above the clock
    int m_flashStepsLeft = 0;
    quint64 m_messageSerial = 0;
    ClockFace m_face;
    bool m_fullScreen = false;
};
