#pragma once

#include "session.h"

#include <QObject>
#include <QString>

class SpeakerControl;
class SpeakerMessage;
class SpeakerScreen;

// What the speaker screen shows of the session: the talk being timed (its
// number and the presenting speaker), unless the chair turned that off, and
// the chair's message. A view the control makes later gets both at once.
class SpeakerProgramme : public QObject
{
    Q_OBJECT

public:
    SpeakerProgramme(SpeakerControl *speaker, const Session *session, const SpeakerMessage *message,
                     QObject *parent = nullptr);

    bool namesTalk() const { return m_namesTalk; }
    void setNamesTalk(bool on);

    // "B-2-03　山田 太郎"; empty for no talk.
    static QString talkLine(const TalkSummary &talk);

private:
    void showTalk();
    void showMessage();
    void showTalkOn(SpeakerScreen *view);
    void showMessageOn(SpeakerScreen *view);
    void showAll(SpeakerScreen *view);

    SpeakerControl *m_speaker;
    const Session *m_session;
    const SpeakerMessage *m_message;
    bool m_namesTalk = true;
};
