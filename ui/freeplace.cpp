#include "freeplace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int Gap = 8;

// A window that is not shown yet has no frame; this is about what a title
// bar and borders add on the usual desktops.
constexpr int FrameHeight = 32;
constexpr int FrameWidth = 4;

bool isClear(const QRect &r, const QRect &screen, const QList<QRect> &keepClear)
{
    return screen.contains(r)
        && std::none_of(keepClear.begin(), keepClear.end(), [&r](const QRect &k) { return k.intersects(r); });
}

qint64 coveredArea(const QRect &r, const QList<QRect> &keepClear)
{
    qint64 area = 0;
    for (const QRect &k : keepClear) {
        const QRect both = k.intersected(r);
        area += qint64(both.width()) * both.height();
    }
    return area;
}

// Where a window of `size` may stand in `band`: its corners, and the places
// just beside each thing kept clear, so that it can stand next to a control
// rather than on it.
QList<QPoint> placesIn(const QRect &band, const QSize &size, const QList<QRect> &keepClear)
{
    const int left = band.left();
    const int right = band.right() + 1 - size.width();
    const int top = band.top();
    const int bottom = band.bottom() + 1 - size.height();
    QList<int> xs{right, left};
    QList<int> ys{top, bottom};
    for (const QRect &k : keepClear) {
        xs.append({k.right() + 1 + Gap, k.left() - Gap - size.width()});
        ys.append({k.bottom() + 1 + Gap, k.top() - Gap - size.height()});
    }
    QList<QPoint> places;
    for (const int y : ys) {
        for (const int x : xs) {
            if (x >= left && x <= right && y >= top && y <= bottom)
                places.append(QPoint(x, y));
        }
    }
    return places;
}

// The parts of `band` between the things kept clear, cut across the band's
// length (rows of a band above or below the clock, columns of one beside it),
// each at least `least` across.
QList<QRect> partsOf(const QRect &band, bool rows, int least, const QList<QRect> &keepClear)
{
    QList<int> starts{rows ? band.top() : band.left()};
    QList<int> ends{rows ? band.bottom() : band.right()};
    for (const QRect &k : keepClear) {
        starts.append(rows ? k.bottom() + 1 + Gap : k.right() + 1 + Gap);
        ends.append(rows ? k.top() - Gap - 1 : k.left() - Gap - 1);
    }
    const int first = starts.first();
    const int last = ends.first();
    QList<QRect> parts;
    for (const int from : starts) {
        for (const int to : ends) {
            if (from < first || to > last || to - from + 1 < least)
                continue;
            parts.append(rows ? QRect(band.left(), from, band.width(), to - from + 1)
                              : QRect(from, band.top(), to - from + 1, band.height()));
        }
    }
    return parts;
}

} // namespace

QRect leastCoveringPlace(const QRect &screen, const QRect &clock, const QList<QRect> &keepClear,
                         const QSize &preferred, const QSize &smallest)
{
    const QRect inner = screen.adjusted(Gap, Gap, -Gap, -Gap);
    const QRect above(QPoint(inner.left(), inner.top()), QPoint(inner.right(), clock.top() - Gap - 1));
    const QRect below(QPoint(inner.left(), clock.bottom() + 1 + Gap), QPoint(inner.right(), inner.bottom()));
    const QRect right(QPoint(clock.right() + 1 + Gap, inner.top()), QPoint(inner.right(), inner.bottom()));
    const QRect left(QPoint(inner.left(), inner.top()), QPoint(clock.left() - Gap - 1, inner.bottom()));
    QList<QRect> parts = partsOf(above, true, smallest.height(), keepClear);
    parts += partsOf(below, true, smallest.height(), keepClear);
    parts += partsOf(right, false, smallest.width(), keepClear);
    parts += partsOf(left, false, smallest.width(), keepClear);
    QRect best;
    qint64 bestCovered = 0;
    for (const QRect &part : parts) {
        if (part.width() < smallest.width() || part.height() < smallest.height())
            continue;
        const QSize size = preferred.boundedTo(part.size());
        for (const QPoint &at : placesIn(part, size, keepClear)) {
            const QRect r(at, size);
            const qint64 covered = coveredArea(r, keepClear);
            const bool larger = qint64(r.width()) * r.height() > qint64(best.width()) * best.height();
            if (best.isNull() || covered < bestCovered || (covered == bestCovered && larger)) {
                best = r;
                bestCovered = covered;
            }
        }
    }
    return best;
}

QRect leastCoveredPlace(const QRect &screen, const QList<QRect> &controls, const QList<QRect> &clock,
                        const QSize &size)
{
    QRect inner = screen.adjusted(Gap, Gap, -Gap, -Gap);
    if (inner.width() < size.width() || inner.height() < size.height())
        inner = screen;
    if (inner.width() < size.width() || inner.height() < size.height())
        return QRect();
    QRect best;
    qint64 bestControls = 0;
    qint64 bestClock = 0;
    for (const QPoint &at : placesIn(inner, size, controls + clock)) {
        const QRect r(at, size);
        const qint64 onControls = coveredArea(r, controls);
        const qint64 onClock = coveredArea(r, clock);
        if (best.isNull() || onControls < bestControls || (onControls == bestControls && onClock < bestClock)) {
            best = r;
            bestControls = onControls;
            bestClock = onClock;
        }
    }
    return best;
}

QRect freePlace(const QRect &screen, const QRect &mainFrame, const QList<QRect> &keepClear, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const QRect inner = screen.adjusted(Gap, Gap, -Gap, -Gap);
    QList<QRect> candidates{
        // beside the main window: right, left, below, above
        QRect(mainFrame.right() + 1 + Gap, mainFrame.top(), w, h),
        QRect(mainFrame.left() - Gap - w, mainFrame.top(), w, h),
        QRect(mainFrame.left(), mainFrame.bottom() + 1 + Gap, w, h),
        QRect(mainFrame.left(), mainFrame.top() - Gap - h, w, h),
        // on the main window, in its top right corner where nothing of it is
        QRect(inner.right() + 1 - w, inner.top(), w, h),
    };
    // in that corner, just below what is kept clear at the main window's top
    // edge (its title bar)
    for (const QRect &k : keepClear) {
        if (k.top() <= mainFrame.top())
            candidates.append(QRect(inner.right() + 1 - w, k.bottom() + 1 + Gap, w, h));
    }
    // in another corner
    candidates.append(QRect(inner.right() + 1 - w, inner.bottom() + 1 - h, w, h));
    candidates.append(QRect(inner.left(), inner.bottom() + 1 - h, w, h));
    candidates.append(QRect(inner.left(), inner.top(), w, h));
    for (const QRect &c : candidates) {
        if (isClear(c, screen, keepClear))
            return c;
    }
    return QRect();
}

namespace {

bool isBanner(const QString &name)
{
    return name == QLatin1String("Label17") || name == QLatin1String("Label9") || name == QLatin1String("Label15");
}

// The form's direct children that are shown (and the banners even while
// hidden), in global coordinates; `clock` picks the clock and the banners,
// else everything else.
QList<QRect> formParts(const QWidget *form, bool clock)
{
    QList<QRect> parts;
    for (const QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QString name = child->objectName();
        const bool banner = isBanner(name);
        if (!child->isVisible() && !banner)
            continue;
        if (clock != (banner || name == QLatin1String("Label3")))
            continue;
        QRect r = child->geometry();
        if (banner) // a banner's width follows its caption: keep its whole row
            r = QRect(0, r.top(), form->width(), r.height());
        parts.append(QRect(form->mapToGlobal(r.topLeft()), r.size()));
    }
    return parts;
}

} // namespace

QList<QRect> formControls(const QWidget *form)
{
    QList<QRect> keep;
    // The title bar, with the window's own buttons.
    const QRect frame = form->frameGeometry();
    const int clientTop = form->mapToGlobal(QPoint(0, 0)).y();
    if (clientTop > frame.top())
        keep.append(QRect(frame.left(), frame.top(), frame.width(), clientTop - frame.top()));
    return keep + formParts(form, false);
}

QList<QRect> formClockAndBanners(const QWidget *form)
{
    return formParts(form, true);
}

QList<QRect> formKeepClear(const QWidget *form)
{
    return formControls(form) + formClockAndBanners(form);
}

bool moveToFreePlace(QWidget *window, const QWidget *form)
{
    const QScreen *screen = form->screen();
    if (!screen)
        return false;
    const QSize frame = window->isVisible() ? window->frameGeometry().size()
                                            : window->size() + QSize(2 * FrameWidth, FrameHeight + FrameWidth);
    const QRect place = freePlace(screen->availableGeometry(), form->frameGeometry(), formKeepClear(form), frame);
    if (place.isNull())
        return false;
    window->move(place.topLeft());
    return true;
}
