#pragma once

class QWidget;

// Puts a notice window in the top right corner of the timer's window, beside
// the buttons and clear of most of the clock, and shows it without taking
// the keyboard from the window. The notice must be a child window of it, so
// that the window manager keeps the notice above it.
void showBesideClock(QWidget *notice, const QWidget *window);

// Moves a notice that showBesideClock placed back into the corner after the
// timer's window changed its size, unless the user has moved it elsewhere.
void keepBesideClock(QWidget *notice, const QWidget *window);
