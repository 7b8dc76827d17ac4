/*
 * Writes the session, its list of talks, the speaker's message and the remote's settings as
 * compact JSON texts. Programme texts and the speaker's message pass through wire, which bounds
 * their length, and programmeMessage also bounds the list as a whole by measuring each talk's JSON
 * before choosing which to send. Missing times and lengths go out as empty strings, so the keys of
 * a talk are the same whatever is known about it. No state is kept between calls.
 */
#include "sessionformat.h"

#include "schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// How many talks before the current one a cut list still shows.
constexpr int TalksBeforeCurrent = 2;

QString wire(const QString &text)
{
    if (text.size() <= MaxWireText)
        return text;
    // One place is kept for the ellipsis, so the result never exceeds the limit. With a limit of
    // 10, a text of 12 units becomes 9 and the ellipsis, or 8 if the ninth is the first half of a
    // surrogate pair.
    qsizetype keep = MaxWireText - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    return text.left(keep) + QChar(0x2026);
}

QString clockTime(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QJsonValue talkLine(const TalkSummary &talk)
{
    // No such talk is sent as null, which differs from a talk whose fields are empty.
    if (!talk.isValid())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("code"), wire(talk.code)},
                       {QStringLiteral("presenter"), wire(talk.presenter)},
                       {QStringLiteral("title"), wire(talk.title)},
                       {QStringLiteral("start"), clockTime(talk.plannedStart)}};
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString lengthText(qint64 seconds)
{
    // Minutes do not roll over into hours: 3725 seconds give "62:05". Expects no negative number,
    // as the sign is overUnderText's work.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QJsonObject listedTalk(const Talk &talk, const QTime &planned, bool current)
{
    // The discussion counts as part of the plan: 12 + 3 minutes are 900 seconds, so a talk that
    // took 950 shows "+0:50" under "over".
    const qint64 plannedSeconds = qint64(talk.talkMinutes + talk.discussionMinutes) * 60;
    QJsonObject o{{QStringLiteral("code"), wire(talk.code)},
                  {QStringLiteral("presenter"), wire(talk.presenter())},
                  {QStringLiteral("title"), wire(talk.title)},
                  {QStringLiteral("planned"), clockTime(planned)},
                  {QStringLiteral("actual"), talk.actualStart ? clockTime(talk.actualStart->time()) : QString()},
                  {QStringLiteral("minutes"),
                   QStringLiteral("%1 + %2").arg(talk.talkMinutes).arg(talk.discussionMinutes)},
                  {QStringLiteral("length"), talk.actualSeconds ? lengthText(*talk.actualSeconds) : QString()},
                  {QStringLiteral("over"),
                   talk.actualSeconds ? overUnderText(*talk.actualSeconds - plannedSeconds) : QString()},
                  {QStringLiteral("cancelled"), talk.cancelled},
                  {QStringLiteral("current"), current},
                  {QStringLiteral("untaken"), canTake(talk) ? QString() : wire(whyNotTaken(talk))}};
    return o;
}

} // namespace

QString overUnderText(qint64 seconds)
{
    // Zero gets a sign of its own: 0 gives "±0:00", and -65 gives "−1:05" with a true minus sign,
    // not a hyphen.
    const QString sign = seconds > 0 ? QStringLiteral("+") : seconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("\u00b1");
    return sign + lengthText(seconds < 0 ? -seconds : seconds);
}

QByteArray sessionMessage(const SessionFace &face, quint64 seq)
{
    const QJsonObject s{{QStringLiteral("loaded"), face.loaded},
                        {QStringLiteral("name"), wire(face.session)},
                        {QStringLiteral("room"), wire(face.room)},
                        {QStringLiteral("current"), talkLine(face.current)},
                        {QStringLiteral("next"), talkLine(face.next)},
                        {QStringLiteral("pace"), wire(face.paceLine)}};
    return compact({{QStringLiteral("seq"), double(seq)}, {QStringLiteral("session"), s}});
}

QByteArray speakerMessageMessage(const QString &text, quint64 serial, quint64 seq)
{
    const QJsonObject m{{QStringLiteral("text"), wire(text)}, {QStringLiteral("serial"), double(serial)}};
    return compact({{QStringLiteral("seq"), double(seq)}, {QStringLiteral("message"), m}});
}

QByteArray programmeMessage(const Programme &programme, int current, const QString &paceLine)
{
    const int total = int(programme.talks.size());
    const QList<QTime> starts = plannedStarts(programme);
    QList<QJsonObject> entries;
    QList<qint64> sizes;
    qint64 bytes = 0;
    for (int i = 0; i < total; ++i) {
        // value() yields an invalid time if there are fewer starts than talks, and that is sent as
        // an empty string.
        entries.append(listedTalk(programme.talks[i], starts.value(i), i == current));
        // The extra byte is for the comma between entries. Sizes are taken from the UTF-8 JSON,
        // since a Japanese character takes several bytes.
        sizes.append(compact(entries.last()).size() + 1);
        bytes += sizes.last();
    }
    // Too long for one message: from a little before the current talk on,
    // as many as fit.
    int first = 0;
    int end = total;
    // The limit covers the talks alone, not the keys around them.
    if (bytes > MaxListBytes) {
        // With no current talk (-1) the subtraction gives -3, which the clamp brings to 0; an
        // index past the end is brought to the last talk.
        first = std::clamp(current - TalksBeforeCurrent, 0, std::max(0, total - 1));
        bytes = 0;
        end = first;
        // Stops at the first talk that does not fit and skips none, so the part sent has no gaps.
        // With a limit of 1000, talks of 300 bytes each and current 5, it sends talks 3, 4 and 5.
        while (end < total && bytes + sizes[end] <= MaxListBytes)
            bytes += sizes[end++];
    }
    QJsonArray talks;
    for (int i = first; i < end; ++i)
        talks.append(entries[i]);
    // "first" and "total" describe the whole programme: entry k of "talks" is talk first + k, and
    // fewer entries than "total" mean that the list was cut.
    const QJsonObject p{{QStringLiteral("loaded"), total > 0},
                        {QStringLiteral("name"), wire(programme.session)},
                        {QStringLiteral("room"), wire(programme.room)},
                        {QStringLiteral("pace"), wire(paceLine)},
                        {QStringLiteral("first"), first},
                        {QStringLiteral("total"), total},
                        {QStringLiteral("talks"), talks}};
    // Carries no seq, unlike the other messages here, so a counter alone never makes two of these
    // texts differ.
    return compact({{QStringLiteral("programme"), p}});
}

QByteArray remoteMessage(const QStringList &presets, int maxLength, bool nextTalk, quint64 seq)
{
    // The presets go out at full length, without wire's shortening.
    const QJsonObject r{{QStringLiteral("presets"), QJsonArray::fromStringList(presets)},
                        {QStringLiteral("maxLength"), maxLength},
                        {QStringLiteral("nextTalk"), nextTalk}};
    return compact({{QStringLiteral("seq"), double(seq)}, {QStringLiteral("remote"), r}});
}

QByteArray hintMessage(const QString &text, quint64 seq)
{
    return compact({{QStringLiteral("seq"), double(seq)}, {QStringLiteral("hint"), text}});
}
