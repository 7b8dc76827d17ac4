#pragma once

#include "clockface.h"
#include "timerstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class RunWatch;

inline const QString TalkLogFileName = QStringLiteral("Tavrin-log.csv");

// Which talk of a session's programme a run timed: its number as printed,
// its title and the presenting speaker. All empty when no programme is
// loaded.
struct TalkNames
{
    QString code;
    QString title;
    QString presenter;
};

// One run of the clock, from Start to Reset.
struct TalkRecord
{
    QDateTime start;           // local date and time of Start
    int talkMinutes = 0;       // as planned when the run ended
    int discussionMinutes = 0;
    qint64 runningSeconds = 0; // running time up to the last Stop, whole seconds
    qint64 overSeconds = 0;    // running seconds past the total, 0 when within it
    int stops = 0;
    bool reset = true;         // false: the window was closed before Reset
    TalkNames talk;            // the talk current at Start
};

// The first bytes of a new log: a UTF-8 byte-order mark, so that spreadsheet
// programs read the Japanese headers as UTF-8, and the header line.
QByteArray talkLogHeader();
// One CSV line, CR LF at the end. A field holding a comma, a double quote or
// a line break is put in double quotes, its quotes doubled, as spreadsheet
// programs read it; other fields are written as they are.
QByteArray talkLogLine(const TalkRecord &record);

struct AppendResult
{
    bool ok = false;
    QString reason; // when !ok, in the interface's language of the moment
};

// Adds one line at the end of the log at path, which is created with its
// header when it does not exist or is empty. Bytes already in the file are
// never rewritten: a log begun before the talk's columns existed keeps its
// header of eight columns, and the lines added to it have the three at the
// end all the same, which spreadsheet programs open as columns without a
// heading.
AppendResult appendTalk(const QString &path, const TalkRecord &record);

// Follows the run state the clock source publishes and writes one line per
// run to "Tavrin-log.csv" while switched on: at Reset, and when the window is
// closed on a run that was never reset. Runs are followed also while it is
// off, so switching it on during a talk logs that talk. The talk's names are
// asked for at the run's first Start: the line belongs to the talk that was
// current when the clock started, even if the programme moves on before
// Reset.
class TalkLog : public QObject
{
    Q_OBJECT

public:
    using MonotonicMs = std::function<qint64()>;
    using LocalNow = std::function<QDateTime()>;
    using CurrentTalk = std::function<TalkNames()>;

    TalkLog(const ClockSource *source, const TimerState *state, const QString &directory,
            QObject *parent = nullptr);

    QString path() const { return m_path; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Where the time comes from; the system's clocks unless a test sets its own.
    void setClocks(MonotonicMs monotonic, LocalNow now);
    // Where the names of the talk being timed come from; none (empty
    // columns) until this is set, or when it is set to an empty function.
    void setTalkNames(CurrentTalk current);

    // The window is closing: a run in progress ends here, marked as not reset.
    void windowClosing();

signals:
    // A line could not be written; the message is for the user, in the
    // interface's language of the moment.
    void failed(const QString &message);

private:
    void runStarted();
    void endRun(bool reset);

    const TimerState *m_state;
    QString m_path;
    RunWatch *m_runs;
    LocalNow m_now;
    CurrentTalk m_currentTalk;
    bool m_enabled = false;
    QDateTime m_start;
    TalkNames m_talk;
};
