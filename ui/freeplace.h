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

// What a window must leave uncovered on the form, in global coordinates:
// its title bar, every control and the clock, and the banners' place even
// while hidden.
QList<QRect> formKeepClear(const QWidget *form);

// Moves `window` to a free place beside `form` on the form's screen. Returns
// false (and leaves it where it is) when there is none at its present size.
bool moveToFreePlace(QWidget *window, const QWidget *form);
