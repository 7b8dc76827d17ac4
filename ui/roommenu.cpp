/*
 * Watches the windows given to it through an event filter and opens one shared menu at the
 * pointer.
 */
#include "roommenu.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

namespace {

bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w);
}

} // namespace

RoomMenu::RoomMenu(QWidget *form, QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("RoomMenu"));
    addWindow(form);
}

RoomMenu::~RoomMenu()
{
    // The menu was made without a parent, so nothing else in this class frees it.
    delete m_menu;
}

void RoomMenu::addWindow(QWidget *window)
{
    window->installEventFilter(this);
}

bool RoomMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto *window = static_cast<QWidget *>(watched);
    auto *e = static_cast<QContextMenuEvent *>(event);
    // Over bare window childAt() gives null, which isControl() answers with false, so the menu
    // opens.
    if (isControl(window->childAt(e->pos())))
        return false;
    m_menu->popup(e->globalPos());
    return true;
}
