#pragma once

#include <QString>

// The help runs in a process of its own, the program's own executable started
// with this option and the help file's path, so nothing in a help file can
// hold up the timer, and the help stays open after the timer has ended.
inline constexpr char HelpViewerOption[] = "--help-viewer=";

// The local server through which a running viewer of this user and help file
// is asked to come forward; the same on both sides.
QString helpViewerServerName(const QString &helpFile);

// Shows the help file until its window is closed; needs the QApplication.
// When a viewer of the same file is running already, asks that one to come
// forward and returns at once.
int runHelpViewer(const QString &helpFile);
