#pragma once

#include <QList>
#include <QString>

// Linking this probe links the help in: its plug-in's entries are provided
// as the test starts, so the help button of a test's window asks viewers
// through the same code the program loads from its plug-in.

// Help viewer processes, found by their command line (Linux /proc), for tests
// that start the real viewer and must see how many there are.
QList<qint64> helpViewerProcesses(const QString &helpFile);

// Kills the viewers of helpFile and waits, at most a few seconds, until they are gone.
void killHelpViewers(const QString &helpFile);

// Waits until exactly `count` viewers of helpFile run and stay so for a
// moment; returns the number seen last.
int settledHelpViewerCount(const QString &helpFile, int count, int timeoutMs = 10000);
