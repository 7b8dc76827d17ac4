#pragma once

#include "helppart.h"

#include <QString>

#include <functional>

class QObject;

// The local server through which a running viewer of this user and help file
// is asked to come forward; the same on both sides.
QString helpViewerServerName(const QString &helpFile);

// Shows the help file until its window is closed; needs the QApplication.
// When a viewer of the same file is running already, asks that one to come
// forward and returns at once. (RunHelpViewer)
int runHelpViewer(const QString &helpFile);

// Asks a running viewer of the help file to come forward. `done` is called
// once, from the event loop and while `context` lives, with whether a viewer
// answered; a request that finds none, one that ends without answering
// because it was closing just then, or one that a stopped or hung viewer
// leaves unanswered for two seconds, is not answered. Nothing here waits.
// (AskHelpViewer)
void askHelpViewer(const QString &helpFile, QObject *context, const std::function<void(bool answered)> &done);
