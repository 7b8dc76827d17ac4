#include "notice.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr int Margin = 8;
const char *const PlacedAt = "tavrinPlacedAt";

QPoint cornerFor(const QWidget *notice, const QWidget *window)
{
    const QRect area = window->geometry(); // the client area, in screen coordinates
    const QSize size = notice->frameGeometry().size().expandedTo(notice->sizeHint());
    return {area.right() + 1 - size.width() - Margin, area.top() + Margin};
}

void moveToCorner(QWidget *notice, const QWidget *window)
{
    const QPoint corner = cornerFor(notice, window);
    notice->move(corner);
    notice->setProperty(PlacedAt, corner);
}

} // namespace

void showBesideClock(QWidget *notice, const QWidget *window)
{
    notice->adjustSize();
    moveToCorner(notice, window);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->show();
}

void keepBesideClock(QWidget *notice, const QWidget *window)
{
    if (!notice || !notice->isVisible())
        return;
    if (notice->pos() == notice->property(PlacedAt).toPoint())
        moveToCorner(notice, window);
}
