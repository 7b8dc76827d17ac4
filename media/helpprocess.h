#pragma once

#include "helppart.h"

#include <QString>

#include <functional>

class QObject;

// The local server through which a running viewer of this user, help file
// and language is asked to come forward; the same on both sides.
QString helpViewerServerName(const QString &helpFile, Language language);

// The help in English lies beside the Japanese one, "-en" added to its name
// ("Tavrin.HLP", "Tavrin-en.HLP").
QString englishHelpFile(const QString &helpFile);

// The file a viewer in `language` shows for the help file: the help file
// itself in Japanese; in English the English one, or, while there is none,
// the help file with a note that says so.
struct HelpChoice
{
    QString file;
    QString note; // empty when the file is in the language asked for
};
HelpChoice helpFileFor(const QString &helpFile, Language language);

// Shows the help file (as helpFileFor() chooses) until its window is closed;
// needs the QApplication, with the language's texts installed. When a
// viewer of the same file and language is running already, asks that one to
// come forward and returns at once. (RunHelpViewer)
int runHelpViewer(const QString &helpFile, Language language);

// Asks a running viewer of the help file in that language to come forward. `done` is called
// once, from the event loop and while `context` lives, with whether a viewer
// answered; a request that finds none, one that ends without answering
// because it was closing just then, or one that a stopped or hung viewer
// leaves unanswered for two seconds, is not answered. Nothing here waits.
// (AskHelpViewer)
void askHelpViewer(const QString &helpFile, Language language, QObject *context,
                   const std::function<void(bool answered)> &done);
