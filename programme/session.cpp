/*
 * Keeps the programme being run and the index of its current talk, and derives from them what the
 * views show. The mutators check their arguments, change the programme or the index, then call
 * update(), which works out the planned starts, the pace and the face and emits the signals. Apart
 * from load(), a mutator that finds nothing to change returns before update(), so the views are
 * not told. A change of language takes a shorter path through retranslate(), which rewrites the
 * pace line from the stored pace.
 */
#include "session.h"

#include "language.h"

bool TalkSummary::operator==(const TalkSummary &o) const
{
    return index == o.index && code == o.code && presenter == o.presenter && title == o.title
        && affiliation == o.affiliation && plannedStart == o.plannedStart
        && talkMinutes == o.talkMinutes && discussionMinutes == o.discussionMinutes;
}

bool SessionFace::operator==(const SessionFace &o) const
{
    return loaded == o.loaded && session == o.session && room == o.room && current == o.current
        && next == o.next && paceLine == o.paceLine;
}

Session::Session(QObject *parent)
    : QObject(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
    connect(languageNotifier(), &LanguageNotifier::changed, this, &Session::retranslate);
}

void Session::setClock(LocalNow now)
{
    // An empty function falls back to the system clock, so m_now can be called without a check.
    m_now = now ? std::move(now) : LocalNow([] { return QDateTime::currentDateTime(); });
}

namespace {

// Held talks pass too, so a talk already given can be made current again; load() adds its own test
// for held().
bool isEligible(const Talk &talk)
{
    return !talk.cancelled && canTake(talk);
}

} // namespace

void Session::load(const Programme &programme, const QString &path)
{
    m_programme = programme;
    m_path = path;
    m_current = -1;
    for (qsizetype i = 0; i < m_programme.talks.size(); ++i) {
        const Talk &talk = m_programme.talks[i];
        if (!talk.held() && isEligible(talk)) {
            m_current = int(i);
            break;
        }
    }
    update();
}

void Session::clear()
{
    if (!isLoaded() && m_path.isEmpty() && m_current < 0)
        return;
    m_programme = Programme();
    m_path.clear();
    m_current = -1;
    update();
}

bool Session::setCurrent(int index)
{
    if (index < 0 || index >= m_programme.talks.size() || !isEligible(m_programme.talks[index]))
        return false;
    if (index != m_current) {
        m_current = index;
        update();
    }
    return true;
}

int Session::nextIndex() const
{
    // With no current talk the search starts at 0 and finds the first eligible talk.
    for (qsizetype i = m_current + 1; i < m_programme.talks.size(); ++i) {
        if (isEligible(m_programme.talks[i]))
            return int(i);
    }
    return -1;
}

int Session::previousIndex() const
{
    for (qsizetype i = m_current - 1; i >= 0; --i) {
        if (isEligible(m_programme.talks[i]))
            return int(i);
    }
    return -1;
}

void Session::setCancelled(int index, bool cancelled)
{
    if (index < 0 || index >= m_programme.talks.size()
        || m_programme.talks[index].cancelled == cancelled)
        return;
    m_programme.talks[index].cancelled = cancelled;
    // m_current still holds the cancelled index here, and nextIndex() searches on from it. Taking
    // a cancellation back leaves the current talk as it is.
    if (cancelled && index == m_current)
        m_current = nextIndex(); // -1 when no talk after it can be taken
    update();
}

void Session::move(int from, int to)
{
    const qsizetype n = m_programme.talks.size();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The printed start times are the session's slots: they stay where they
    // are and the talks moving through them take them.
    QList<std::optional<QTime>> starts;
    starts.reserve(n);
    for (const Talk &talk : m_programme.talks)
        starts.append(talk.plannedStart);
    // With starts 9:00, 9:20, 9:40 for A, B, C, move(0, 2) gives B 9:00, C 9:20 and A 9:40.
    m_programme.talks.move(from, to);
    for (qsizetype i = 0; i < n; ++i)
        m_programme.talks[i].plannedStart = starts[i];

    // The index follows its talk. With talk 1 current, move(0, 2) slides it down to 0 and move(3,
    // 1) pushes it up to 2; -1 fits no branch and stays.
    if (m_current == from)
        m_current = to;
    else if (from < m_current && to >= m_current)
        --m_current;
    else if (from > m_current && to <= m_current && m_current >= 0)
        ++m_current;
    update();
}

bool Session::setMinutes(int index, int talkMinutes, int discussionMinutes)
{
    if (index < 0 || index >= m_programme.talks.size())
        return false;
    // The minutes are tried on a copy, so a refusal leaves the programme untouched.
    Talk edited = m_programme.talks[index];
    edited.talkMinutes = talkMinutes;
    edited.discussionMinutes = discussionMinutes;
    if (!canTake(edited))
        return false;
    if (edited == m_programme.talks[index])
        return true;
    m_programme.talks[index] = edited;
    update();
    return true;
}

void Session::currentStarted()
{
    if (m_current < 0 || m_programme.talks[m_current].held())
        return;
    // Stamped before update(), so that the pace is worked out with the start in place.
    m_programme.talks[m_current].actualStart = m_now();
    update();
}

void Session::currentEnded(qint64 runningSeconds)
{
    if (m_current < 0)
        return;
    Talk &talk = m_programme.talks[m_current];
    // Only a talk that was started has a length; a Reset with nothing run
    // after it keeps the length recorded before.
    if (!talk.held() || (runningSeconds <= 0 && talk.actualSeconds))
        return;
    // A later run replaces the length: after 600 seconds, a Reset at 0 keeps 600 and one at 720
    // records 720.
    const qint64 seconds = std::max<qint64>(0, runningSeconds);
    if (talk.actualSeconds == seconds)
        return;
    talk.actualSeconds = seconds;
    update();
}

TalkSummary Session::summary(int index) const
{
    if (index < 0 || index >= m_programme.talks.size())
        return {};
    const Talk &talk = m_programme.talks[index];
    TalkSummary s;
    s.index = index;
    s.code = talk.code;
    s.presenter = talk.presenter();
    s.title = talk.title;
    s.affiliation = talk.affiliation;
    // Taken from m_starts, not from the talk, so it is right only once update() has refreshed that
    // list.
    s.plannedStart = m_starts.value(index);
    s.talkMinutes = talk.talkMinutes;
    s.discussionMinutes = talk.discussionMinutes;
    return s;
}

// The pace line again in the language now shown, from the pace as it stood:
// nothing of the plan, the records or the current talk is worked out anew.
void Session::retranslate()
{
    if (!m_face.loaded)
        return;
    const QString line = paceLine(m_pace);
    if (line == m_face.paceLine)
        return;
    m_face.paceLine = line;
    emit faceChanged(m_face);
}

void Session::update()
{
    // Must come before the face is built, since summary() reads m_starts.
    m_starts = plannedStarts(m_programme);
    m_pace = paceAt(m_programme, m_current, m_now());

    SessionFace face;
    face.loaded = isLoaded();
    if (face.loaded) {
        face.session = m_programme.session;
        face.room = m_programme.room;
        face.current = summary(m_current);
        // The talk that follows; with none current, the first not yet held.
        for (qsizetype i = m_current + 1; i < m_programme.talks.size(); ++i) {
            const Talk &talk = m_programme.talks[i];
            // Looser than nextIndex(): after a current talk, a held talk or one canTake() refuses
            // is still shown as next.
            if (!talk.cancelled && (m_current >= 0 || !talk.held())) {
                face.next = summary(int(i));
                break;
            }
        }
        face.paceLine = paceLine(m_pace);
    }
    // Compared before m_face is overwritten, and m_face is set before the signals, so a slot that
    // calls face() gets the new one.
    const bool faceDiffers = face != m_face;
    m_face = face;
    emit programmeChanged();
    if (faceDiffers)
        emit faceChanged(m_face);
}
