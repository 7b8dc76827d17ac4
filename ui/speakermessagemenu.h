#pragma once

#include <QObject>
#include <QDialog>
#include <QMenu>
#include <QPointer>

class QAction;
class QWidget;
class SpeakerMessage;

// The chair's message to the speaker, from the window's menu: the presets,
// a free text typed in a small window beside the clock that never holds up
// the window, and clearing it.
class SpeakerMessageMenu : public QObject
{
    Q_OBJECT

public:
    // Adds the submenu to `menu`; `window` is the timer's window.
    SpeakerMessageMenu(QWidget *window, SpeakerMessage *message, QMenu *menu, QObject *parent = nullptr);
    // Takes the submenu out of the menu and closes the free text's window.
    ~SpeakerMessageMenu() override;

    // The free text's window while it is open.
    QDialog *freeInput() const { return m_input; }

private:
    void retranslate();
    void retranslateFreeInput();
    void openFreeInput();
    void follow();

    QWidget *m_window;
    SpeakerMessage *m_message;
    QPointer<QMenu> m_submenu;
    QList<QAction *> m_presets;
    QAction *m_free;
    QAction *m_clear;
    QPointer<QDialog> m_input;
};
