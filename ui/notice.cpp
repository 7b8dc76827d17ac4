#include "notice.h"

#include <QWidget>

namespace {

constexpr int Margin = 8;

void moveToCorner(QWidget *notice, const QWidget *window)
{
    const QRect area = window->geometry(); // the client area, in screen coordinates
    const int width = notice->frameGeometry().width();
    notice->move(area.right() + 1 - width - Margin, area.top() + Margin);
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
    if (notice && notice->isVisible())
        moveToCorner(notice, window);
}
