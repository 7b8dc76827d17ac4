#pragma once

#include "options.h"

#include <QObject>
#include <QPointer>

class ChairKeys;
class Form1;
class QAction;
class QMenu;
class QMessageBox;
class RoomMenu;
class SpeakerControl;
class TalkLog;

// What a session room adds around the timer's window: the speaker screen,
// the chair's keys, full screen, the talk log, the context menu that reaches
// them, and the options file that remembers them. It attaches to the window
// from outside and changes nothing of the window's own behaviour; with none
// of it used the window looks, sounds and saves as it does alone.
class ConferenceRoom : public QObject
{
    Q_OBJECT

public:
    ConferenceRoom(Form1 *form, const QString &startDirectory, QObject *parent = nullptr);
    ~ConferenceRoom() override;

    // Shows the window maximised, or full screen when so chosen, then the
    // speaker screen when it was left open.
    void showWindow();

    SpeakerControl *speaker() const { return m_speaker; }
    TalkLog *talkLog() const { return m_log; }
    RoomMenu *menu() const { return m_menu; }
    ChairKeys *keys() const { return m_keys; }
    const OptionsFile &optionsFile() const { return m_file; }
    const Options &options() const { return m_options; }

    // Writes one choice to the options file; a failed write is told in the
    // room's notice, and the choice holds until the program ends.
    void remember(const QString &key, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    // The menu's texts in the interface's language.
    void retranslate();
    void fillScreenMenu(QMenu *menu);
    void refreshMenu();
    void setSpeakerOpen(bool open);
    void toggleSpeakerScreen();
    void setFullScreen(bool on);
    void showNotice(const QString &objectName, const QString &text);
    void windowClosing();

    Form1 *m_form;
    OptionsFile m_file;
    Options m_options;
    SpeakerControl *m_speaker;
    ChairKeys *m_keys;
    TalkLog *m_log;
    RoomMenu *m_menu;
    QAction *m_speakerAction = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QAction *m_fullScreenAtStartAction = nullptr;
    QAction *m_logAction = nullptr;
    QMenu *m_screenMenu = nullptr;
    QPointer<QMessageBox> m_notice;
    QString m_loadProblem;
    bool m_closing = false;
};
