#pragma once

#include "clockface.h"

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFrameless(bool frameless);
    void layOut();
    // A banner caption or the clock's number of characters differs.
    bool sizesDiffer(const ClockFace &face) const;

    Label *m_clock = nullptr;
    Label *m_talk = nullptr;
    Label *m_discussion = nullptr;
    Label *m_over = nullptr;
    ClockFace m_face;
    bool m_fullScreen = false;
};
