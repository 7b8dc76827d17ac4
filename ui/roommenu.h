#pragma once

#include <QObject>

class QMenu;
class QWidget;

// The main window's context menu, for the choices of the room beside the
// design: the window has no menu bar and its top strip keeps its design
// places, so the menu opens on a right click on the black area, that is
// anywhere but on a button, a box or a check box. The features add their
// own entries to menu().
class RoomMenu : public QObject
{
    Q_OBJECT

public:
    explicit RoomMenu(QWidget *form, QObject *parent = nullptr);
    ~RoomMenu() override;

    QMenu *menu() const { return m_menu; }
    // A further window whose black area opens the same menu.
    void addWindow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *m_menu;
};
