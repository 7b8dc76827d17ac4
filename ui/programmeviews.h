#pragma once

#include <QObject>
#include <QPointer>

class ConferenceRoom;
class Form1;
class ProgrammeStrip;
class QAction;
class Session;
class SpeakerMessage;
class SpeakerMessageMenu;
class SpeakerProgramme;

// The session's views on the chair's window and the speaker screen, and
// their entries in the room's menu: the strip under the banners, the talk's
// line and the message band of the speaker screen, whether the speaker
// screen names the talk (kept in the options file), and the message menu.
class ProgrammeViews : public QObject
{
    Q_OBJECT

public:
    ProgrammeViews(Form1 *form, ConferenceRoom *room, const Session *session, SpeakerMessage *message,
                   QObject *parent = nullptr);
    // Takes the strip off the window and the entries out of the menu,
    // unless they went first.
    ~ProgrammeViews() override;

    ProgrammeStrip *strip() const;
    SpeakerProgramme *speaker() const { return m_speaker; }
    SpeakerMessageMenu *messageMenu() const { return m_messageMenu; }

    // A hint for the chair, shown for a few seconds in the strip.
    void showHint(const QString &text);

private:
    void retranslate();
    void setNamesTalk(bool on);

    Form1 *m_form;
    ConferenceRoom *m_room;
    QPointer<ProgrammeStrip> m_strip;
    SpeakerProgramme *m_speaker;
    SpeakerMessageMenu *m_messageMenu;
    QPointer<QAction> m_namesTalk;
};
