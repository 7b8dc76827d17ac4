#pragma once

#include <QFileDialog>

class QWidget;

// The program's file dialogs: never modal, so the clock, its buttons and the
// chair's keys go on working while the chair looks for a file; Qt's own
// widgets, captioned in the program's words, which follow a change of the
// interface's language while the dialog is open (the title, the caller's,
// stays as given).
QFileDialog *newFileDialog(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode);
// Shows a window beside the form's clock where there is room, made as small
// as it may be if need be.
void showBesideClock(QWidget *window, const QWidget *form);
// Shows a window that is of no use below its minimum size (its layout's)
// beside the form's clock: at its preferred size where there is room, else
// at the largest between that and its minimum that stands clear of the
// clock, else at its minimum wherever it covers the least of the controls
// and then of the clock (a window over the clock is the chair's to put away,
// or goes of itself while a talk is timed, where its owner keeps it off).
void showBesideClockUnsqueezed(QWidget *window, const QWidget *form);

// Whether the window's frame covers any of the form's clock.
bool coversClock(const QWidget *window, const QWidget *form);
// A window over the clock is put away (minimised) when a talk is timed, and
// comes back when the clock is reset, unless the chair closed it meanwhile;
// putAway remembers which of the two it is.
void keepOffTheClock(QWidget *window, const QWidget *form, bool running, bool &putAway);
