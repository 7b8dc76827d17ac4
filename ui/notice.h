#pragma once

class QWidget;

// Puts a notice window in the top right corner of the timer's window, beside
// the buttons and clear of most of the clock, and shows it without taking
// the keyboard from the window. The notice must be a child window of it, so
// that the window manager keeps the notice above it.
void showBesideClock(QWidget *notice, const QWidget *window);

// Moves a shown notice back into that corner after the timer's window was
// moved or resized (the window manager maximising it, say).
void keepBesideClock(QWidget *notice, const QWidget *window);
