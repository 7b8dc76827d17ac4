#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ConferenceRoom;
class Form1;
class QMenu;
class QMessageBox;
class Session;
class SpeakerMessage;

// What a session's programme adds around the timer's window: the programme
// itself (opened from the menu, dropped on the window, named on the command
// line, or "Tavrin-programme.csv" in the start folder), the current talk put
// into the minute boxes, next and previous talk, the strip under the banners,
// the speaker screen's line, the programme window and the message to the
// speaker. With no programme loaded, every key, button and menu of the
// window behaves exactly as without it.
class ProgrammeRoom : public QObject
{
    Q_OBJECT

public:
    ProgrammeRoom(Form1 *form, ConferenceRoom *room, const QString &startDirectory, QObject *parent = nullptr);
    ~ProgrammeRoom() override;

    Session *session() const { return m_session; }
    SpeakerMessage *message() const { return m_message; }

    // At start-up, once the window is shown: the file named on the command
    // line, else "Tavrin-programme.csv" in the start folder when there is one.
    void openAtLaunch(const QString &commandLineFile);
    // From the menu, a drop or the command line. A schedule XML asks for the
    // slot first. On any error a notice says why and the programme shown
    // before stays; false then.
    bool open(const QString &path);

    // Makes a talk current: its minutes go into Text1 and Text2 as if typed
    // and confirmed. Only while the clock is in Ready; otherwise, or for a
    // talk that cannot be made current, refused with a one-line hint.
    bool makeCurrent(int index);
    bool nextTalk();
    bool previousTalk();

signals:
    // A one-line hint for the chair (a refused step, say), shown briefly.
    void hint(const QString &text);

private:
    Form1 *m_form;
    ConferenceRoom *m_room;
    QString m_startDirectory;
    Session *m_session;
    SpeakerMessage *m_message;
    QPointer<QMessageBox> m_notice;
};
