#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// A screen as the desktop reports it: its name and its place on the desktop.
struct ScreenInfo
{
    QString name;
    QRect geometry;
};

// The screen a full-screen view of the clock may take without covering the
// main window: the preferred one when it is connected and clear of the main
// window's screen, otherwise the first that is clear of it. A screen that
// overlaps the main window's screen (a mirrored one, say) never qualifies.
// Returns an index into `screens`, or -1 when no screen qualifies.
int chooseViewScreen(const QVector<ScreenInfo> &screens, const QRect &mainScreen, const QString &preferred);
