#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Where a small window of `size` (frame included) can stand on `screen`
// without covering anything in `keepClear` (the clock, the banners' place,
// the controls): beside the main window's frame if there is room, else in a
// free corner of the screen. Null when there is no such place.
QRect freePlace(const QRect &screen, const QRect &mainFrame, const QList<QRect> &keepClear, const QSize &size);

// Where a window of at most `preferred` and at least `smallest` (frames
// included) stands when no free place of its size is left: in the part of the
// screen above, below, left or right of `clock`, made smaller to fit that
// part, wherever it covers the least of `keepClear`, the largest among equals.
// Never over the clock; null when not even `smallest` fits beside it.
QRect leastCoveringPlace(const QRect &screen, const QRect &clock, const QList<QRect> &keepClear,
                         const QSize &preferred, const QSize &smallest);

// Where a window of `size` (frame included) stands on `screen` when no place
// beside the clock is left: wherever it covers the least of `controls` (what
// the chair presses), and of those places the least of `clock` (the clock
// and the banners), in the screen's top right corner among equals. Null only
// when it is larger than the screen.
QRect leastCoveredPlace(const QRect &screen, const QList<QRect> &controls, const QList<QRect> &clock,
                        const QSize &size);

// What a window must leave uncovered on the form, in global coordinates:
// its title bar, every control and the clock, and the banners' place even
// while hidden.
QList<QRect> formKeepClear(const QWidget *form);
// The same in two parts: the title bar and the controls; the clock and the
// banners' place.
QList<QRect> formControls(const QWidget *form);
QList<QRect> formClockAndBanners(const QWidget *form);

// Moves `window` to a free place beside `form` on the form's screen. Returns
// false (and leaves it where it is) when there is none at its present size.
bool moveToFreePlace(QWidget *window, const QWidget *form);
