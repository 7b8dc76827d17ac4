#pragma once

#include "colours.h"
#include "refresh.h"
#include "timerstate.h"

#include <QString>

// Button captions. The run state is read from them, compared as whole strings.
namespace Caption {
inline const QString Start = QStringLiteral("開始");
inline const QString Reset = QStringLiteral("リセット");
inline const QString Stop = QStringLiteral("停止");
inline const QString Continue = QStringLiteral("継続");
} // namespace Caption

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
