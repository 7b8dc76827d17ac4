#pragma once

#include "colours.h"
#include "refresh.h"
#include "timerstate.h"

#include <QCoreApplication>
#include <QString>

// Button captions. The run state is read from them, compared as whole
// strings. These are the design's captions, in any language: a button keeps
// one of them as its caption and shows captionShown() of it, so a change of
// language never changes the run state.
namespace Caption {
inline const char *const StartText = QT_TRANSLATE_NOOP("Caption", "開始");
inline const char *const ResetText = QT_TRANSLATE_NOOP("Caption", "リセット");
inline const char *const StopText = QT_TRANSLATE_NOOP("Caption", "停止");
inline const char *const ContinueText = QT_TRANSLATE_NOOP("Caption", "継続");
inline const QString Start = QString::fromUtf8(StartText);
inline const QString Reset = QString::fromUtf8(ResetText);
inline const QString Stop = QString::fromUtf8(StopText);
inline const QString Continue = QString::fromUtf8(ContinueText);
} // namespace Caption

// What a button with the design's caption shows in the interface's language.
QString captionShown(const QString &caption);

// The properties of the window that Start/Reset and Stop/Continue read and
// write. Form1 fills it from its widgets before a press and writes it back
// after one, so the widgets stay the only place the run state lives.
struct RunPanel
{
    QString caption1 = Caption::Start; // Command1
    QString caption3 = Caption::Stop;  // Command3
    BgrColour face1 = ActiveColor;
    BgrColour face3 = InactiveColor;
    BgrColour face4 = ActiveColor;
    BannerVisibility banners{true, false, false};

    bool operator==(const RunPanel &o) const
    {
        return caption1 == o.caption1 && caption3 == o.caption3 && face1 == o.face1
            && face3 == o.face3 && face4 == o.face4 && banners == o.banners;
    }
};

enum class Press {
    Ignored,      // the state does not allow it: nothing changed, no layout
    Acted,        // the panel changed; lay out the window
    ActedRedraw,  // as Acted, and the clock must be refreshed first (Reset)
};

// Command1: Start in Ready, Reset in Paused, nothing while running.
Press Command1_Click(TimerState &state, RunPanel &panel);
// Command3: Stop while running, Continue in Paused, nothing in Ready.
Press Command3_Click(TimerState &state, RunPanel &panel);
// Ready is the one state in which Command1 offers Start. Stop/Continue does
// nothing there, and Exit acts only there.
bool isReady(const QString &caption1);
