/*
 * Passes the session's current talk and the chair's message on to the speaker screen. Changes of
 * either, or of the language, lead to showTalk() or showMessage(), which do nothing while no view
 * exists. Nothing needs to be kept for later, because showAll() reads both afresh when a view is
 * created.
 */
#include "speakerprogramme.h"

#include "language.h"
#include "programmestrip.h"
#include "speakercontrol.h"
#include "speakermessage.h"
#include "speakerscreen.h"

SpeakerProgramme::SpeakerProgramme(SpeakerControl *speaker, const Session *session, const SpeakerMessage *message,
                                   QObject *parent)
    : QObject(parent)
    , m_speaker(speaker)
    , m_session(session)
    , m_message(message)
{
    connect(speaker, &SpeakerControl::viewCreated, this, &SpeakerProgramme::showAll);
    connect(session, &Session::faceChanged, this, &SpeakerProgramme::showTalk);
    connect(message, &SpeakerMessage::changed, this, &SpeakerProgramme::showMessage);
    // The line is worded in the interface's language; the message is the
    // chair's and stays as sent.
    connect(languageNotifier(), &LanguageNotifier::changed, this, &SpeakerProgramme::showTalk);
    // A view made before this object was announced too early for the connection above.
    if (SpeakerScreen *view = speaker->view())
        showAll(view);
}

void SpeakerProgramme::setNamesTalk(bool on)
{
    m_namesTalk = on;
    showTalk();
}

QString SpeakerProgramme::talkLine(const TalkSummary &talk)
{
    if (!talk.isValid())
        return QString();
    const QString number = talkNumber(talk);
    if (talk.presenter.isEmpty())
        return number;
    return tr("%1　%2", "a talk's number, then its speaker").arg(number, talk.presenter);
}

void SpeakerProgramme::showTalk()
{
    if (SpeakerScreen *view = m_speaker->view())
        showTalkOn(view);
}

void SpeakerProgramme::showMessage()
{
    if (SpeakerScreen *view = m_speaker->view())
        showMessageOn(view);
}

void SpeakerProgramme::showTalkOn(SpeakerScreen *view)
{
    // An empty line makes the view hide its talk label.
    view->showTalk(m_namesTalk ? talkLine(m_session->face().current) : QString());
}

void SpeakerProgramme::showMessageOn(SpeakerScreen *view)
{
    // The serial lets the view flash again when the same text is sent anew, but not when a message
    // already showing is merely passed on again.
    view->showMessage(m_message->text(), m_message->serial());
}

void SpeakerProgramme::showAll(SpeakerScreen *view)
{
    showTalkOn(view);
    showMessageOn(view);
}
