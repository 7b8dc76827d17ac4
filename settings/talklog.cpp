#include "talklog.h"

#include "regularfile.h"
#include "runwatch.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
const QByteArray LineEnd("\r\n");

QString csvField(QString field)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(field.cbegin(), field.cend(), [](QChar c) { return special.contains(c); }))
        return field;
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QByteArray csv(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(csvField(field));
    return quoted.join(QLatin1Char(',')).toUtf8() + LineEnd;
}

} // namespace

// The file keeps one format whatever the interface's language, so that the
// lines of a log stay in their columns when the chair switches languages:
// the Japanese headers and the two Japanese ways a run ended, written as they
// stand (never translated), the date as yyyy-MM-dd and the time as HH:mm:ss
// (24 hours, digits of the C locale), and numbers as plain ASCII digits.
QByteArray talkLogHeader()
{
    return Bom
        + csv({QStringLiteral("日付"), QStringLiteral("開始時刻"), QStringLiteral("口演時間（分）"),
               QStringLiteral("討論時間（分）"), QStringLiteral("最後の停止までの秒数"),
               QStringLiteral("合計時間の超過秒数"), QStringLiteral("停止回数"), QStringLiteral("終わり方"),
               QStringLiteral("番号"), QStringLiteral("題目"), QStringLiteral("発表者")});
}

QByteArray talkLogLine(const TalkRecord &r)
{
    const QLocale fixed = QLocale::c();
    return csv({fixed.toString(r.start, QStringLiteral("yyyy-MM-dd")), fixed.toString(r.start, QStringLiteral("HH:mm:ss")),
                QString::number(r.talkMinutes), QString::number(r.discussionMinutes),
                QString::number(r.runningSeconds), QString::number(r.overSeconds), QString::number(r.stops),
                r.reset ? QStringLiteral("リセット") : QStringLiteral("リセットせずに終了"), r.talk.code,
                r.talk.title, r.talk.presenter});
}

AppendResult appendTalk(const QString &path, const TalkRecord &record)
{
    const AppendOutcome outcome = appendToRegularFile(path, [&record](qint64 size, char last) {
        QByteArray bytes;
        if (size == 0)
            bytes = talkLogHeader();
        else if (last != '\n')
            bytes = LineEnd; // a file edited by hand may end without one
        return bytes + talkLogLine(record);
    });
    if (outcome.error != AppendOutcome::Error::None)
        return {false, appendErrorText(outcome)};
    return {true, QString()};
}

TalkLog::TalkLog(const ClockSource *source, const TimerState *state, const QString &directory, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_path(QDir(directory).filePath(TalkLogFileName))
    , m_runs(new RunWatch(source, this))
    , m_now([] { return QDateTime::currentDateTime(); })
{
    connect(m_runs, &RunWatch::started, this, &TalkLog::runStarted);
    connect(m_runs, &RunWatch::ended, this, &TalkLog::endRun);
}

void TalkLog::setClocks(MonotonicMs monotonic, LocalNow now)
{
    m_runs->setClock(std::move(monotonic));
    m_now = std::move(now);
}

void TalkLog::setTalkNames(CurrentTalk current)
{
    m_currentTalk = std::move(current);
}

void TalkLog::runStarted()
{
    m_start = m_now();
    m_talk = m_currentTalk ? m_currentTalk() : TalkNames();
}

// Closing a running clock stops it: the talk ran up to this moment.
void TalkLog::windowClosing()
{
    m_runs->endWithoutReset();
}

void TalkLog::endRun(bool reset)
{
    if (!m_enabled)
        return;
    TalkRecord r;
    r.start = m_start;
    r.talkMinutes = m_state->time1;
    r.discussionMinutes = m_state->time2;
    r.runningSeconds = m_runs->runningMs() / 1000;
    r.overSeconds = std::max<qint64>(0, r.runningSeconds - qint64(m_state->timesum) * 60);
    r.stops = m_runs->stops();
    r.reset = reset;
    r.talk = m_talk;
    const AppendResult written = appendTalk(m_path, r);
    if (!written.ok) {
        emit failed(tr("口演の記録を「%1」に書き込めませんでした。\n%2\n\n"
                       "時計はそのまま動いています。この口演の行は記録されていません。")
                        .arg(QDir::toNativeSeparators(m_path), written.reason));
    }
}
