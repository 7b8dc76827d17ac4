#pragma once

#include "language.h"

#include <QObject>

class ConferenceRoom;
class QAction;
class QMenu;

// The chair's choice of the interface's language, in the room's menu: a
// submenu "表示言語 / Language", its title readable in either language, with
// "日本語" and "English", each written in its own. A choice changes every
// window's texts at once, running clock or not, and is kept in the options
// file for the next start; a write that fails is told in the room's notice,
// in the language just chosen, and the choice holds for this run.
class LanguageSwitch : public QObject
{
    Q_OBJECT

public:
    explicit LanguageSwitch(ConferenceRoom *room, QObject *parent = nullptr);

    void addMenuEntries(QMenu *menu);
    void choose(Language language);

private:
    void refreshMenu();

    ConferenceRoom *m_room;
    QAction *m_japanese = nullptr;
    QAction *m_english = nullptr;
};
