/*
 * Turns a conference's schedule XML into days, rooms and events, and cuts a time range of one room
 * out of it as a programme. The parser has one method per element level, and each adds its
 * finished result to its parent's object; the first error is stored and stops all further reading,
 * so the calls unwind to the top. Each room's events are kept sorted by start, and the functions
 * that group them into sessions and fill a programme rely on that order. The slots that sessionsOf
 * finds include their start and exclude their end, as the range given to programmeFromSlot does.
 */
#include "schedulexml.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

#include "language.h"

namespace {

// A schedule nests five levels (schedule, day, room, event, persons); the
// rest is room for what exports add.
constexpr int MaxDepth = 32;

// An event's slug that a chair can read as its number ("B-2-03"); the long
// slugs that exports make from the title are not.
constexpr int MaxCodeLength = 16;

// One past the last millisecond that a QTime can hold, so ends of events and slots are capped at
// one less.
constexpr int MsecsPerDay = 24 * 60 * 60 * 1000;
// A pause of exactly this length already begins a new session.
constexpr int SessionGapMinutes = 30;

QString quoted(const QString &text)
{
    constexpr int Shown = 40;
    return text.size() > Shown ? text.left(Shown) + QStringLiteral("…") : text;
}

QString tag(QStringView name)
{
    return QStringLiteral("<%1>").arg(name);
}

// "HH:MM" or "HH:MM:SS"; an invalid time when it is neither.
QTime parseStart(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QTime();
    // The pattern checks only the digits; the range is left to QTime, which is invalid for "24:00"
    // or "9:75". Callers therefore need to test isValid() alone.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0);
}

// "HH:MM" or "H:MM:SS" in whole minutes, half a minute up; -1 when it is
// neither.
int parseDuration(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}):([0-5]\\d)(?::([0-5]\\d))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return -1;
    const int seconds = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    // Two parts are hours and minutes, so "1:30" gives 90. With seconds, "0:20:30" gives 21 and
    // "0:20:29" gives 20.
    return m.captured(1).toInt() * 60 + m.captured(2).toInt() + (seconds >= 30 ? 1 : 0);
}

// "<duration> in <event>": an element inside another, as a message names it.
QString within(const QString &outer, const QString &inner)
{
    return QCoreApplication::translate("ScheduleXml", "%1 の %2").arg(outer, inner);
}

QString eventTag(const QString &id)
{
    return id.isEmpty() ? QStringLiteral("<event>") : QStringLiteral("<event id=\"%1\">").arg(quoted(id));
}

// Reads the document token by token, keeping the open elements for the
// messages and the depth bounded; each read* function takes over at the
// start of its element and returns after its end.
class ScheduleParser
{
public:
    explicit ScheduleParser(const QByteArray &bytes) : m_xml(bytes) {}

    ScheduleRead read();

private:
    bool next();
    bool fail(const QString &why);
    bool failAt(qint64 line, const QString &why);
    bool failIn(qint64 line, const QString &place, const QString &why);
    bool children(const std::function<bool(QStringView)> &element);
    bool text(QString *out);
    // Reads past the current element with all it contains: children() calls skip() again for each
    // nested element. The recursion ends because next() refuses nesting beyond MaxDepth.
    bool skip() { return children([this](QStringView) { return skip(); }); }
    bool readSchedule();
    bool readConference();
    bool readDay();
    bool readRoom(ScheduleDay &day);
    bool readEvent(ScheduleRoom &room);
    bool readPersons(QStringList &persons);

    QXmlStreamReader m_xml;
    // Empty until the first failure. Once set, next() returns false without reading and failIn()
    // keeps the message as it is.
    QString m_error;
    // Names of the open elements, root first. Only next() changes it; children() and text()
    // compare its size with the size at their start to tell their own end tag from a nested one.
    QStringList m_open;
    Schedule m_schedule;
};

ScheduleRead ScheduleParser::read()
{
    ScheduleRead result;
    bool root = false;
    // Comments or a document type before the root are passed over. The first start element ends
    // the loop either way, as the root or as an error.
    while (!root && next()) {
        if (m_xml.isStartElement()) {
            if (m_xml.name() != QLatin1String("schedule")) {
                failIn(0, QString(),
                       QCoreApplication::translate("ScheduleXml",
                                                   "スケジュール XML ではありません：最初の要素が %1 です（<schedule> のはずです）")
                           .arg(tag(m_xml.name())));
                break;
            }
            root = true;
            if (readSchedule()) {
                // Whatever follows the root must still be well formed.
                while (next()) {
                }
            }
        }
    }
    if (m_error.isEmpty() && !root)
        m_error = QCoreApplication::translate("ScheduleXml", "スケジュール XML に <schedule> 要素がありません");
    // readRoom() drops rooms without events and readDay() drops days without rooms, so an empty
    // list of days means that no event was found.
    if (m_error.isEmpty() && m_schedule.days.isEmpty())
        m_error = QCoreApplication::translate("ScheduleXml", "スケジュール XML に講演（<event>）がひとつもありません");
    // Handed over only when no error is stored, so days read before a failure do not reach the
    // caller.
    if (m_error.isEmpty())
        result.schedule = m_schedule;
    result.error = m_error;
    return result;
}

// The next token; false at the end of the document or on an error.
bool ScheduleParser::next()
{
    if (!m_error.isEmpty())
        return false;
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (m_xml.hasError()) {
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && m_open.isEmpty())
            return failIn(0, QString(), QCoreApplication::translate("ScheduleXml", "スケジュール XML に要素がひとつもありません"));
        return fail(QCoreApplication::translate("ScheduleXml", "XML として読めません（%1）").arg(m_xml.errorString()));
    }
    switch (token) {
    case QXmlStreamReader::DTD:
        // An entity can stand for text far longer than its reference, so a document that declares
        // one is refused here, before its content is read. A document type without such
        // declarations passes.
        if (!m_xml.entityDeclarations().isEmpty())
            return fail(QCoreApplication::translate("ScheduleXml", "実体の宣言（<!ENTITY>）がある文書は読みません"));
        break;
    case QXmlStreamReader::StartElement:
        // Added before the depth check, so the message can name the element that went too deep. 32
        // open elements pass, the 33rd fails.
        m_open.append(m_xml.name().toString());
        if (m_open.size() > MaxDepth)
            return fail(QCoreApplication::translate("ScheduleXml", "要素の入れ子が深すぎます（%1 段まで）").arg(MaxDepth));
        break;
    case QXmlStreamReader::EndElement:
        // Removed before the caller sees the end tag. At the end of an element the size is thus
        // one less than it was at its start, which is what children() and text() test for.
        m_open.removeLast();
        break;
    case QXmlStreamReader::EndDocument:
        return false;
    default:
        break;
    }
    return true;
}

bool ScheduleParser::fail(const QString &why)
{
    return failAt(m_xml.lineNumber(), why);
}

// "スケジュール XML の 12 行目、<event> の <duration>：…", naming the
// innermost two open elements.
bool ScheduleParser::failAt(qint64 line, const QString &why)
{
    QString place;
    for (qsizetype i = std::max<qsizetype>(0, m_open.size() - 2); i < m_open.size(); ++i)
        place = place.isEmpty() ? tag(m_open.at(i)) : within(place, tag(m_open.at(i)));
    return failIn(line, place, why);
}

bool ScheduleParser::failIn(qint64 line, const QString &place, const QString &why)
{
    // The first failure is the one reported. The result is false in every case, so that callers
    // can fail and return in one statement.
    if (!m_error.isEmpty())
        return false;
    // The line as an editor numbers it: plain digits in either language.
    const QString number = QString::number(line);
    if (line > 0 && !place.isEmpty())
        m_error = QCoreApplication::translate("ScheduleXml", "スケジュール XML の %1 行目、%2：%3").arg(number, place, why);
    else if (line > 0)
        m_error = QCoreApplication::translate("ScheduleXml", "スケジュール XML の %1 行目：%2").arg(number, why);
    else if (!place.isEmpty())
        m_error = QCoreApplication::translate("ScheduleXml", "スケジュール XML の %1：%2").arg(place, why);
    else
        m_error = why;
    return false;
}

// Calls `element` at the start of each child element, which must read it to
// its end; returns after the end of the current element.
bool ScheduleParser::children(const std::function<bool(QStringView)> &element)
{
    // Must be taken while the reader stands on the element's start tag, when the list already
    // includes that element. An empty element still yields an end tag, so it returns true without
    // a call.
    const qsizetype level = m_open.size();
    while (next()) {
        if (m_xml.isEndElement() && m_open.size() < level)
            return true;
        if (m_xml.isStartElement() && !element(m_xml.name()))
            return false;
    }
    return false;
}

// The element's text, child elements' text included, with runs of white
// space made one blank.
bool ScheduleParser::text(QString *out)
{
    const qsizetype level = m_open.size();
    QString collected;
    while (next()) {
        // The output is assigned only at the element's own end tag. A failed read leaves it
        // untouched, and a second <title> in one event replaces the first.
        if (m_xml.isEndElement() && m_open.size() < level) {
            *out = collected.simplified();
            return true;
        }
        if (m_xml.isCharacters())
            collected += m_xml.text();
        // An entity that only an external document type could declare is
        // kept as written rather than silently left out.
        if (m_xml.isEntityReference())
            collected += QStringLiteral("&%1;").arg(m_xml.name());
    }
    return false;
}

bool ScheduleParser::readSchedule()
{
    return children([this](QStringView name) {
        if (name == QLatin1String("conference"))
            return readConference();
        if (name == QLatin1String("day"))
            return readDay();
        return skip();
    });
}

bool ScheduleParser::readConference()
{
    return children([this](QStringView name) {
        if (name == QLatin1String("title"))
            return text(&m_schedule.conference);
        return skip();
    });
}

bool ScheduleParser::readDay()
{
    ScheduleDay day;
    const QString date = m_xml.attributes().value(QLatin1String("date")).toString().trimmed();
    // A day without a date is accepted; its date stays invalid and scheduleDayName() numbers the
    // day instead.
    if (!date.isEmpty()) {
        day.date = QDate::fromString(date, Qt::ISODate);
        // Qt's ISO parsing accepts a date with a time after it, so the length check is what
        // refuses "2025-03-01T09:00".
        if (!day.date.isValid() || date.size() != 10)
            return fail(QCoreApplication::translate("ScheduleXml", "date=\"%1\" は日付として読めません（YYYY-MM-DD で書きます）")
                            .arg(quoted(date)));
    }
    const bool read = children([this, &day](QStringView name) {
        if (name == QLatin1String("room"))
            return readRoom(day);
        return skip();
    });
    if (!read)
        return false;
    // Days without events are left out, so an index into the days, and the number shown for an
    // undated day, counts only the days kept.
    if (!day.rooms.isEmpty())
        m_schedule.days.append(day);
    return true;
}

bool ScheduleParser::readRoom(ScheduleDay &day)
{
    ScheduleRoom room;
    room.name = m_xml.attributes().value(QLatin1String("name")).toString().simplified();
    const bool read = children([this, &room](QStringView name) {
        if (name == QLatin1String("event"))
            return readEvent(room);
        return skip();
    });
    if (!read)
        return false;
    if (room.events.isEmpty())
        return true;
    // A room named twice in a day is one room.
    auto same = std::find_if(day.rooms.begin(), day.rooms.end(),
                             [&room](const ScheduleRoom &r) { return r.name == room.name; });
    if (same == day.rooms.end()) {
        day.rooms.append(room);
        // Appending may move the list's storage, so the iterator is taken anew before the sort
        // uses it.
        same = day.rooms.end() - 1;
    } else {
        same->events += room.events;
    }
    // Sorted after every merge, since a later part of the same room may start earlier. The stable
    // sort keeps events with equal starts in document order.
    std::stable_sort(same->events.begin(), same->events.end(),
                     [](const ScheduleEvent &a, const ScheduleEvent &b) { return a.start < b.start; });
    return true;
}

bool ScheduleParser::readEvent(ScheduleRoom &room)
{
    // Line and attributes belong to the start tag and must be read before children() moves the
    // reader on.
    const qint64 line = m_xml.lineNumber();
    const QString id = m_xml.attributes().value(QLatin1String("id")).toString().simplified();
    ScheduleEvent event;
    QString start, duration, dateTime, slug, subtitle;
    // These begin at the event's own line and move to the element's line once it is found.
    qint64 startLine = line, durationLine = line;
    bool hasStart = false, hasDuration = false;
    const bool read = children([&](QStringView name) {
        if (name == QLatin1String("start")) {
            hasStart = true;
            startLine = m_xml.lineNumber();
            return text(&start);
        }
        if (name == QLatin1String("duration")) {
            hasDuration = true;
            durationLine = m_xml.lineNumber();
            return text(&duration);
        }
        if (name == QLatin1String("date"))
            return text(&dateTime);
        if (name == QLatin1String("title"))
            return text(&event.title);
        if (name == QLatin1String("subtitle"))
            return text(&subtitle);
        if (name == QLatin1String("slug"))
            return text(&slug);
        if (name == QLatin1String("track"))
            return text(&event.track);
        if (name == QLatin1String("persons"))
            return readPersons(event.persons);
        return skip();
    });
    if (!read)
        return false;

    // The reader is now past the event's end tag and m_open no longer holds it, so the errors
    // below name the event by its tag and use the remembered lines.
    const QString name = eventTag(id);
    // Judged only after all children are read, because <date> may come before or after <start>. An
    // empty <start> counts as present and is an error; only a missing one falls back to <date>.
    if (hasStart) {
        event.start = parseStart(start);
        if (!event.start.isValid())
            return failIn(startLine, within(name, QStringLiteral("<start>")),
                          QCoreApplication::translate("ScheduleXml", "「%1」は時刻として読めません（HH:MM で書きます）")
                              .arg(quoted(start)));
    } else {
        // Without <start>, the time of day of its <date>.
        const QDateTime at = QDateTime::fromString(dateTime, Qt::ISODate);
        if (!at.isValid())
            return failIn(line, name, QCoreApplication::translate("ScheduleXml", "開始時刻（<start>）がありません"));
        // The time is taken as written, without conversion to another zone:
        // "2025-03-01T09:30:00+09:00" gives 9:30. Fractions of a second are dropped.
        event.start = QTime(at.time().hour(), at.time().minute(), at.time().second());
    }
    if (!hasDuration)
        return failIn(line, name, QCoreApplication::translate("ScheduleXml", "長さ（<duration>）がありません"));
    event.durationMinutes = parseDuration(duration);
    if (event.durationMinutes < 0)
        return failIn(durationLine, within(name, QStringLiteral("<duration>")),
                      QCoreApplication::translate("ScheduleXml", "「%1」は長さとして読めません（HH:MM か H:MM:SS で書きます）")
                          .arg(quoted(duration)));

    if (event.title.isEmpty())
        event.title = subtitle;
    // text() has already turned all white space into single blanks, so looking for a blank is
    // enough. A slug of 17 characters gives way to the id, which may itself be empty.
    const bool shortSlug = !slug.isEmpty() && slug.size() <= MaxCodeLength && !slug.contains(QLatin1Char(' '));
    event.code = shortSlug ? slug : id;
    room.events.append(event);
    return true;
}

bool ScheduleParser::readPersons(QStringList &persons)
{
    return children([this, &persons](QStringView name) {
        if (name != QLatin1String("person"))
            return skip();
        QString person;
        if (!text(&person))
            return false;
        // Empty names are left out; the others keep their document order.
        if (!person.isEmpty())
            persons.append(person);
        return true;
    });
}

// Talk and discussion minutes of an event of `minutes`.
std::pair<int, int> splitDuration(int minutes, const DiscussionSplit &split)
{
    // An event without length has nothing to divide, and the cap of minutes - 1 below needs at
    // least one minute.
    if (minutes <= 0)
        return {0, 0};
    int discussion = 0;
    if (split.kind == DiscussionSplit::Kind::Share) {
        const int percent = std::clamp(split.percent, 0, 100);
        // Rounded to the nearest minute: 33 percent of 15 is (495 + 50) / 100 = 5, leaving 10 to
        // talk. The cap leaves the talk at least one minute, so 100 percent of 15 gives 1 and 14.
        discussion = std::min((minutes * percent + 50) / 100, minutes - 1);
    } else {
        const int fixed = std::max(split.minutes, 0);
        // The fixed time is given only to an event longer than it. With 5 minutes set, an event of
        // 15 becomes 10 and 5, while one of 5 stays all talk.
        discussion = minutes > fixed ? fixed : 0;
    }
    return {minutes - discussion, discussion};
}

int endOf(const ScheduleEvent &event)
{
    return std::min(event.start.msecsSinceStartOfDay() + event.durationMinutes * 60 * 1000, MsecsPerDay - 1);
}

QString hours(QTime from, QTime to)
{
    return QStringLiteral("%1–%2").arg(from.toString(QStringLiteral("H:mm")), to.toString(QStringLiteral("H:mm")));
}

} // namespace

ScheduleRead readScheduleXml(const QByteArray &bytes)
{
    return ScheduleParser(bytes).read();
}

QString scheduleDayName(const ScheduleDay &day, int index)
{
    if (!day.date.isValid())
        return QCoreApplication::translate("ScheduleXml", "第 %1 日").arg(index + 1);
    if (interfaceLanguage() == Language::English)
        return interfaceLocale().toString(day.date, QStringLiteral("ddd d MMM"));
    static const QString weekdays = QStringLiteral("月火水木金土日");
    // Qt counts weekdays from Monday as 1, so the string begins with Monday and the index is one
    // less.
    return QStringLiteral("%1月%2日（%3）").arg(day.date.month()).arg(day.date.day()).arg(weekdays.at(day.date.dayOfWeek() - 1));
}

QList<ScheduleSlot> sessionsOf(const ScheduleRoom &room)
{
    QList<ScheduleSlot> found;
    int end = -1;
    for (const ScheduleEvent &event : room.events) {
        const int start = event.start.msecsSinceStartOfDay();
        // With talks at 9:00 and 9:15 of 15 minutes each, the end stands at 9:30. One at 10:00 is
        // 30 minutes later and opens a new slot, while one at 9:59 would join the first.
        if (found.isEmpty() || start - end >= SessionGapMinutes * 60 * 1000) {
            found.append({event.start, QTime()});
            end = start;
        }
        // An event without length still has to start before the slot ends.
        end = std::max({end, endOf(event), std::min(start + 60 * 1000, MsecsPerDay - 1)});
        // Moved on with each event, to the latest end so far: a long event keeps the slot open
        // past a shorter one that starts after it.
        found.last().to = QTime::fromMSecsSinceStartOfDay(end);
    }
    return found;
}

int sessionAt(const QList<ScheduleSlot> &sessions, QTime now)
{
    // The first slot not yet over: during a session that session, before it or in a break the
    // coming one. After the last slot it is the last, and for an empty list 0, so the caller must
    // check the list before using the index.
    const auto open = std::find_if(sessions.begin(), sessions.end(), [now](const ScheduleSlot &s) { return now < s.to; });
    return open == sessions.end() ? std::max<int>(0, int(sessions.size()) - 1) : int(open - sessions.begin());
}

ProgrammeRead programmeFromSlot(const Schedule &schedule, int day, const QString &room, QTime from, QTime to,
                                const DiscussionSplit &split)
{
    ProgrammeRead result;
    if (day < 0 || day >= schedule.days.size()) {
        result.error = QCoreApplication::translate("ScheduleXml", "選んだ日はスケジュールにありません");
        return result;
    }
    const ScheduleDay &theDay = schedule.days.at(day);
    const auto theRoom = std::find_if(theDay.rooms.begin(), theDay.rooms.end(),
                                      [&room](const ScheduleRoom &r) { return r.name == room; });
    const QString dayName = scheduleDayName(theDay, day);
    if (theRoom == theDay.rooms.end()) {
        result.error = QCoreApplication::translate("ScheduleXml", "%1 には会場「%2」の講演がありません").arg(dayName, quoted(room));
        return result;
    }
    // An invalid time leaves the range open on its side: from the start of the day, or to a value
    // later than any start.
    const int first = from.isValid() ? from.msecsSinceStartOfDay() : 0;
    const int last = to.isValid() ? to.msecsSinceStartOfDay() : MsecsPerDay;

    Programme programme;
    QStringList tracks;
    int end = 0;
    for (const ScheduleEvent &event : theRoom->events) {
        const int start = event.start.msecsSinceStartOfDay();
        // Only the start decides. For 9:00 to 10:30, an event at 10:30 is left out, while one at
        // 10:20 is taken with its full length even if it runs over.
        if (start < first || start >= last)
            continue;
        Talk talk;
        talk.code = event.code;
        talk.title = event.title;
        talk.speakers = event.persons;
        std::tie(talk.talkMinutes, talk.discussionMinutes) = splitDuration(event.durationMinutes, split);
        // Every talk carries its own start, so the breaks of the schedule stay in the programme.
        talk.plannedStart = event.start;
        programme.talks.append(talk);
        tracks.append(event.track);
        // The latest end of all talks taken, which need not be that of the last one when events
        // overlap.
        end = std::max(end, endOf(event));
    }
    // Returns before first() is used below, which needs at least one talk.
    if (programme.talks.isEmpty()) {
        const QString range = hours(from.isValid() ? from : QTime(0, 0), to.isValid() ? to : QTime(23, 59));
        result.error = QCoreApplication::translate("ScheduleXml", "%1 の %2 には %3 に始まる講演がありません")
                           .arg(dayName, quoted(room), range);
        return result;
    }
    tracks.removeDuplicates();
    // The events are sorted, so the first talk taken is the earliest.
    programme.plannedStart = programme.talks.first().plannedStart;
    programme.room = room;
    // The track names the session only when all the talks share one. A talk without a track adds
    // an empty entry, so a mix also falls back to room, day and hours.
    programme.session = tracks.size() == 1 && !tracks.first().isEmpty()
        ? tracks.first()
        : QStringLiteral("%1 %2 %3").arg(room, dayName, hours(*programme.plannedStart, QTime::fromMSecsSinceStartOfDay(end)));
    result.programme = programme;
    return result;
}
