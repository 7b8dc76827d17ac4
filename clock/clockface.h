#pragma once

#include "colours.h"
#include "refresh.h"

#include <QObject>
#include <QString>

enum class RunState { Ready, Running, Paused };

// The two run buttons, for a view that can press them (a key, a remote).
// A press always goes through the button's own click, so it can do nothing
// the button could not.
enum class RunButton { StartReset, StopContinue };

// The run state as the buttons carry it: Ready while Command1 offers Start,
// otherwise Running while the clock advances and Paused when it does not.
RunState runStateOf(const QString &caption1, Int16 sw);

// The run state as the views' messages name it: "ready", "running", "paused".
// Inline, for the readers' fuzzers, which build without the clock's library.
inline QString runName(RunState run)
{
    switch (run) {
    case RunState::Ready:
        return QStringLiteral("ready");
    case RunState::Running:
        return QStringLiteral("running");
    case RunState::Paused:
        return QStringLiteral("paused");
    }
    return QString();
}

// Everything a view of the clock shows, exactly as the window shows it now:
// the clock, the three banners and the two run buttons. More than one banner
// can be shown at a time (Continue shows its phase's banner beside one a
// refresh showed while stopped); they share one place, and the window draws
// the discussion banner over the talk banner over the time-over banner.
// A view shows this and decides nothing itself.
struct ClockFace
{
    QString text;              // Label3's caption, "mm:ss"; more digits of minutes from 100 on
    BgrColour colour = Green;  // Label3's text colour
    BannerVisibility banners{false, false, false};
    QString talkCaption;       // Label17
    QString discussionCaption; // Label9
    QString overCaption;       // Label15
    RunState run = RunState::Ready;
    QString caption1;          // Command1: Start or Reset
    QString caption3;          // Command3: Stop or Continue
    BgrColour face1 = ActiveColor;
    BgrColour face3 = InactiveColor;

    bool operator==(const ClockFace &o) const;
    bool operator!=(const ClockFace &o) const { return !(*this == o); }
};

// Background colours of the banners, as the window paints them.
constexpr BgrColour TalkBannerColour = Green;
constexpr BgrColour DiscussionBannerColour = Yellow;
constexpr BgrColour OverBannerColour = Red;

// The one place every view reads the clock from. The window publishes what
// it has just shown, at the end of each handler that changed it, so every
// view connected to changed() shows the same second from the same tick.
class ClockSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const ClockFace &face() const;
    // Emits changed() when face differs from what was published last.
    void publish(const ClockFace &face);

signals:
    void changed(const ClockFace &face);

private:
    ClockFace m_face;
};
