/*
 * Builds the chair's strip and the speaker screen's view over one session and message, and adds
 * their entries to the room's menu. The constructor takes the saved option into the speaker view,
 * and the menu tick is then read back from that view. Later toggles go to the view and to the
 * room's options.
 */
#include "programmeviews.h"

#include "conferenceroom.h"
#include "form1.h"
#include "language.h"
#include "programmestrip.h"
#include "roommenu.h"
#include "session.h"
#include "speakermessage.h"
#include "speakermessagemenu.h"
#include "speakerprogramme.h"

#include <QAction>
#include <QMenu>

ProgrammeViews::ProgrammeViews(Form1 *form, ConferenceRoom *room, const Session *session, SpeakerMessage *message,
                               QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_room(room)
    , m_strip(new ProgrammeStrip(form))
    , m_speaker(new SpeakerProgramme(room->speaker(), session, message, this))
{
    m_strip->follow(session, message);
    m_speaker->setNamesTalk(room->options().programmeOnSpeaker);

    QMenu *menu = room->menu()->menu();
    m_namesTalk = menu->addAction(QString(), this, &ProgrammeViews::setNamesTalk);
    m_namesTalk->setObjectName(QStringLiteral("SpeakerTalkAction"));
    m_namesTalk->setCheckable(true);
    // Setting the tick emits toggled, not the triggered signal the slot is connected to, so the
    // start value is not remembered again.
    m_namesTalk->setChecked(m_speaker->namesTalk());
    m_messageMenu = new SpeakerMessageMenu(form, message, menu, this);
    connect(languageNotifier(), &LanguageNotifier::changed, this, &ProgrammeViews::retranslate);
    retranslate();
}

void ProgrammeViews::retranslate()
{
    if (m_namesTalk)
        m_namesTalk->setText(tr("話者用画面に講演者名を表示"));
}

ProgrammeViews::~ProgrammeViews()
{
    // Both are QPointers, null once the object has been destroyed elsewhere, and deleting null
    // does nothing.
    delete m_strip;
    delete m_namesTalk;
}

ProgrammeStrip *ProgrammeViews::strip() const
{
    return m_strip;
}

void ProgrammeViews::showHint(const QString &text)
{
    if (m_strip)
        m_strip->showHint(text);
}

void ProgrammeViews::setNamesTalk(bool on)
{
    m_speaker->setNamesTalk(on);
    m_room->remember(OptionKey::ProgrammeOnSpeaker, on);
}
