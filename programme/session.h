#pragma once

#include "programme.h"
#include "schedule.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

// What a view shows of one talk: a line of the strip, of the speaker screen,
// of the browser view.
struct TalkSummary
{
    int index = -1;        // in the programme; -1: no talk
    QString code;
    QString presenter;
    QString title;
    QString affiliation;
    QTime plannedStart;    // invalid when not known
    int talkMinutes = 0;
    int discussionMinutes = 0;

    bool isValid() const { return index >= 0; }
    bool operator==(const TalkSummary &o) const;
};

// Everything the views show of the session, made again only when a talk is
// made current, starts or ends, or the programme changes; never at a tick.
// When the interface's language changes, the pace line alone is written
// again in it, from the pace as it stood.
struct SessionFace
{
    bool loaded = false;
    QString session;
    QString room;
    TalkSummary current;
    TalkSummary next;      // the next talk that is not cancelled
    QString paceLine;      // see paceLine(); empty when not known

    bool operator==(const SessionFace &o) const;
    bool operator!=(const SessionFace &o) const { return !(*this == o); }
};

// The one place the session's programme lives: the talks, which one is
// current, and what each talk actually took. Every view (the chair's strip,
// the speaker screen, the browser view, the programme window, the log) reads
// it and is told of each change; only ProgrammeRoom changes it, by the rules
// of the clock's run state, which this class does not know.
class Session : public QObject
{
    Q_OBJECT

public:
    using LocalNow = std::function<QDateTime()>;

    explicit Session(QObject *parent = nullptr);

    // The system's local time unless a test sets its own.
    void setClock(LocalNow now);

    bool isLoaded() const { return !m_programme.isEmpty(); }
    const Programme &programme() const { return m_programme; }
    QString path() const { return m_path; } // the file it was read from; empty when none
    int current() const { return m_current; } // -1: none

    // Replaces the programme as a whole. The first talk not yet held that can
    // be taken becomes current (or none).
    void load(const Programme &programme, const QString &path);
    void clear();

    // False, changing nothing, for an index out of range, a cancelled talk or
    // one the timer cannot take.
    bool setCurrent(int index);
    // The next or previous talk that could be made current; -1 when none.
    int nextIndex() const;
    int previousIndex() const;

    // The chair's changes; the plan is recomputed. Cancelling the current
    // talk makes the next one that can be taken current (or none). A move
    // keeps the same talk current; the talks' own start times stay with the
    // places in the order (the session's slots), so a talk moved takes the
    // start of the place it moves to. setMinutes is false, changing nothing,
    // for minutes the timer cannot take.
    void setCancelled(int index, bool cancelled);
    void move(int from, int to);
    bool setMinutes(int index, int talkMinutes, int discussionMinutes);

    // The current talk's clock was started (only its first Start records
    // the start) or reset after `runningSeconds` of running (each Reset of a
    // started talk records its length, except one with nothing run that
    // would overwrite a length recorded before).
    void currentStarted();
    void currentEnded(qint64 runningSeconds);

    Pace pace() const { return m_pace; }
    SessionFace face() const { return m_face; }
    TalkSummary summary(int index) const;

signals:
    // Anything of the programme changed (talks, current, records): views
    // that show the whole table read it again.
    void programmeChanged();
    // What the views show changed; not emitted when it did not.
    void faceChanged(const SessionFace &face);

private:
    void update();
    void retranslate();

    Programme m_programme;
    QString m_path;
    int m_current = -1;
    LocalNow m_now;
    QList<QTime> m_starts; // plannedStarts() of the programme as it stands
    Pace m_pace;
    SessionFace m_face;
};
