/*
 * Checks the way from a conference schedule in XML to the programme of one session.
 * readScheduleXml() turns bytes into days, rooms and events or into an error text; sessionsOf()
 * groups a room's events by the gaps between them; programmeFromSlot() picks the events of a time
 * range and splits their minutes into talk and discussion. Some tests read fixture files, and the
 * fixture of two days is parsed once and shared. The others build small inputs in place, as XML
 * where the reader is tested and as a ready Schedule where it would only be in the way.
 */
#include "schedulexml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QtTest>

namespace {

// Returns the raw bytes, because finding the encoding is the reader's task. A file that cannot be
// opened aborts the whole run through qFatal() instead of failing one row. SCHEDULE_FIXTURES must
// be a string literal, since it is joined with "/" at compile time.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SCHEDULE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

const Schedule &twoDays()
{
    // The function-local static is filled on the first call and kept until the program ends, so
    // callers may hold references into it. It is const because several tests share it and none may
    // change what the next one sees.
    static const Schedule schedule = [] {
        const ScheduleRead read = readScheduleXml(fixture(QStringLiteral("two-days.xml")));
        if (!read.ok())
            qFatal("two-days.xml: %s", qPrintable(read.error));
        return read.schedule;
    }();
    return schedule;
}

// A schedule of one day in one room, events given as (start, minutes).
Schedule oneRoom(const QList<std::pair<QTime, int>> &events)
{
    // Built from the inside out: append() stores a copy, so an event added to the room after the
    // room has gone into the day would be missing from the schedule.
    ScheduleRoom room;
    room.name = QStringLiteral("A会場");
    int n = 0;
    for (const auto &[start, minutes] : events) {
        ScheduleEvent event;
        // Codes count up from "1" in the order given. Title, persons and track stay empty.
        event.code = QString::number(++n);
        event.start = start;
        event.durationMinutes = minutes;
        room.events.append(event);
    }
    ScheduleDay day;
    day.date = QDate(2024, 3, 7);
    day.rooms.append(room);
    Schedule schedule;
    schedule.days.append(day);
    return schedule;
}

QByteArray oneEvent(const QByteArray &children)
{
    return "<schedule><day date=\"2024-03-07\"><room name=\"A\"><event id=\"7\">" + children
        + "</event></room></day></schedule>";
}

QStringList codesOf(const Programme &programme)
{
    QStringList codes;
    for (const Talk &talk : programme.talks)
        codes.append(talk.code);
    return codes;
}

// Only the field belonging to the kind is set; the minutes of a share keep their default, and so
// does the percentage in fixed().
DiscussionSplit share(int percent)
{
    DiscussionSplit split;
    split.kind = DiscussionSplit::Kind::Share;
    split.percent = percent;
    return split;
}

DiscussionSplit fixed(int minutes)
{
    DiscussionSplit split;
    split.kind = DiscussionSplit::Kind::Fixed;
    split.minutes = minutes;
    return split;
}

} // namespace

// Lets Qt Test keep the type in a table column and hand it back through QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(DiscussionSplit)

class TestScheduleXml : public QObject
{
    Q_OBJECT

private slots:
    void daysAndRooms();
    void events_data();
    void events();
    void acceptedVariants_data();
    void acceptedVariants();
    void refused_data();
    void refused();
    void slotsOfTheFixture_data();
    void slotsOfTheFixture();
    void split_data();
    void split();
    void sessions_data();
    void sessions();
    void sessionAtTime_data();
    void sessionAtTime();
};

// Rooms without events are left out; the others keep the file's order.
void TestScheduleXml::daysAndRooms()
{
    const Schedule &s = twoDays();
    QCOMPARE(s.conference, QStringLiteral("第 12 回 架空物性学会 年次大会"));
    // A mismatch ends the test at once, so the at(0) and at(1) below are reached only with two
    // days present.
    QCOMPARE(s.days.size(), 2);
    QCOMPARE(s.days.at(0).date, QDate(2024, 3, 7));
    QCOMPARE(s.days.at(1).date, QDate(2024, 3, 8));
    QStringList first, second;
    for (const ScheduleRoom &room : s.days.at(0).rooms)
        first.append(room.name);
    for (const ScheduleRoom &room : s.days.at(1).rooms)
        second.append(room.name);
    // C会場 is listed on the first day only; a later row asks for it on the second day and expects
    // an error.
    QCOMPARE(first, (QStringList{QStringLiteral("A会場"), QStringLiteral("B会場"), QStringLiteral("C会場")}));
    QCOMPARE(second, (QStringList{QStringLiteral("A会場"), QStringLiteral("B会場")}));
    QCOMPARE(scheduleDayName(s.days.at(0), 0), QStringLiteral("3月7日（木）"));
    // A default day has no valid date, so the name falls back to the position, counted from one:
    // index 1 gives 第 2 日.
    QCOMPARE(scheduleDayName(ScheduleDay(), 1), QStringLiteral("第 2 日"));
}

void TestScheduleXml::events_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("persons");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("track");

    // Room A of the first day, written out of order in the file.
    QTest::newRow("sorted first although written second; H:MM:SS duration")
        << 0 << "A-1-01" << QStringLiteral("招待講演：量子ドットの光物性") << QStringList{QStringLiteral("山田 太郎")}
        << QTime(9, 0) << 15 << QStringLiteral("半導体");
    QTest::newRow("entity and line break in the title, two persons in order")
        << 1 << "A-1-02" << QStringLiteral("窒化ガリウム & 酸化ガリウムの パワーデバイス")
        << QStringList{QStringLiteral("佐藤 花子"), QStringLiteral("鈴木 一郎")} << QTime(9, 15) << 15
        << QStringLiteral("半導体");
    QTest::newRow("long slug gives way to the id; 30 seconds round up")
        << 2 << "1003" << QStringLiteral("Silicon photonics for data centres") << QStringList{QStringLiteral("John Smith")}
        << QTime(9, 30) << 26 << QStringLiteral("半導体");
    QTest::newRow("no slug, no persons")
        << 4 << "1005" << QStringLiteral("発表者の決まっていない講演") << QStringList() << QTime(13, 15) << 12
        << QStringLiteral("半導体");
}

void TestScheduleXml::events()
{
    QFETCH(int, index);
    const ScheduleRoom &room = twoDays().days.at(0).rooms.at(0);
    // Guards the access below: the rows go up to index 4, which needs five events.
    QCOMPARE(room.events.size(), 5);
    const ScheduleEvent &e = room.events.at(index);
    QTEST(e.code, "code");
    QTEST(e.title, "title");
    QTEST(e.persons, "persons");
    QTEST(e.start, "start");
    QTEST(e.durationMinutes, "minutes");
    QTEST(e.track, "track");
}

void TestScheduleXml::acceptedVariants_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QTime>("firstStart");
    QTest::addColumn<int>("firstMinutes");

    // The time is taken as written at the venue: 14:05+09:00 stays 14:05 and is not converted to
    // UTC or to the zone of the machine.
    QTest::newRow("start taken from the date-time when <start> is missing")
        << oneEvent("<date>2024-03-07T14:05:00+09:00</date><duration>00:20</duration><title>T</title>")
        << QStringList{QStringLiteral("T")} << QTime(14, 5) << 20;
    // Rounding .999 up would carry the start into the next day, so the fraction has to be cut:
    // 23:59:59.
    QTest::newRow("fractions of a second in the date-time are dropped")
        << oneEvent("<date>2024-03-07T23:59:59.999</date><duration>00:01</duration><title>T</title>")
        << QStringList{QStringLiteral("T")} << QTime(23, 59, 59) << 1;
    // A title of one blank counts as empty. The duration has three parts, hours first: 1:05:00 is
    // 60 + 5 = 65 minutes.
    QTest::newRow("subtitle stands in for an empty title; hour-long duration")
        << oneEvent("<start>9:00</start><duration>1:05:00</duration><title> </title><subtitle>副題</subtitle>")
        << QStringList{QStringLiteral("副題")} << QTime(9, 0) << 65;
    // The later event is written first, in its own room element. Titles "1", "2" in that order
    // show both the merging and the sorting.
    QTest::newRow("a room named twice in a day is one room, in order of start")
        << QByteArray("<schedule><day date=\"2024-03-07\">"
                      "<room name=\"A\"><event><start>10:00</start><duration>0:10</duration><title>2</title></event></room>"
                      "<room name=\"A\"><event><start>09:00</start><duration>0:10</duration><title>1</title></event></room>"
                      "</day></schedule>")
        << QStringList{QStringLiteral("1"), QStringLiteral("2")} << QTime(9, 0) << 10;
    QTest::newRow("a document type without entities")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE schedule SYSTEM \"schedule.dtd\">\n"
               + oneEvent("<start>09:00</start><duration>00:15</duration><title>T</title>")
        << QStringList{QStringLiteral("T")} << QTime(9, 0) << 15;
    // The external document type is named but its entities are not known, so the reference is kept
    // as plain text. Without any document type the same kind of reference is an error, see
    // "undeclared entity" in the refused rows.
    QTest::newRow("an entity of an external document type stays as written")
        << "<!DOCTYPE schedule SYSTEM \"schedule.dtd\">\n"
               + oneEvent("<start>09:00</start><duration>00:15</duration><title>A&nbsp;B</title>")
        << QStringList{QStringLiteral("A&nbsp;B")} << QTime(9, 0) << 15;
    // The XML declares Shift_JIS while the bytes come from the Windows variant, and the two can
    // decode the bytes of ～ to different characters; the title must come back unchanged. Encoding
    // under this name works only where Qt has a codec for it, for instance through ICU.
    QTest::newRow("Shift_JIS as a Japanese desktop writes it")
        << QByteArray(QStringEncoder("windows-31j")
               .encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n")
                       + QString::fromUtf8(oneEvent("<start>09:00</start><duration>00:15</duration><title>口演時間～</title>"))))
        << QStringList{QStringLiteral("口演時間～")} << QTime(9, 0) << 15;
}

void TestScheduleXml::acceptedVariants()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, titles);
    const ScheduleRead read = readScheduleXml(xml);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.schedule.days.size(), 1);
    QCOMPARE(read.schedule.days.at(0).rooms.size(), 1);
    const QList<ScheduleEvent> &events = read.schedule.days.at(0).rooms.at(0).events;
    QStringList read_titles;
    for (const ScheduleEvent &e : events)
        read_titles.append(e.title);
    // Comes before the access to the first event: no row expects an empty list, so a match means
    // that at(0) exists.
    QCOMPARE(read_titles, titles);
    QTEST(events.at(0).start, "firstStart");
    QTEST(events.at(0).durationMinutes, "firstMinutes");
}

void TestScheduleXml::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("named"); // what the message must name

    QTest::newRow("unreadable duration, named with its line")
        << fixture(QStringLiteral("bad-duration.xml"))
        << QStringList{QStringLiteral("12 行目、<event id=\"1002\"> の <duration>"), QStringLiteral("15 min")};
    QTest::newRow("mismatched end tag")
        << fixture(QStringLiteral("broken-tag.xml")) << QStringList{QStringLiteral("8 行目"), QStringLiteral("<title>")};
    // The message has to name the declaration, so the reader objects to the entity being declared
    // and not to the size it would grow to. The time limit in refused() would also catch an
    // expansion.
    QTest::newRow("billion laughs")
        << fixture(QStringLiteral("billion-laughs.xml")) << QStringList{QStringLiteral("<!ENTITY>")};
    QTest::newRow("external entity")
        << fixture(QStringLiteral("external-entity.xml")) << QStringList{QStringLiteral("<!ENTITY>")};
    QTest::newRow("parameter entity")
        << "<!DOCTYPE schedule [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]>\n"
               + oneEvent("<start>09:00</start><duration>00:15</duration><title>&x;</title>")
        << QStringList{QStringLiteral("1 行目")};
    QTest::newRow("undeclared entity")
        << oneEvent("<start>09:00</start><duration>00:15</duration><title>&secret;</title>")
        << QStringList{QStringLiteral("<title>")};
    // The cut is made in bytes, wherever byte 3000 happens to fall, so the row asks only for some
    // line number and not for a certain element.
    QTest::newRow("cut off half-way")
        << fixture(QStringLiteral("two-days.xml")).left(3000) << QStringList{QStringLiteral("行目")};
    QTest::newRow("not a schedule") << QByteArray("<html><body/></html>") << QStringList{QStringLiteral("<html>")};
    QTest::newRow("empty") << QByteArray() << QStringList{QStringLiteral("要素")};
    // The length is given because the data contains zero bytes: without it the array would end at
    // the first one, after 8 of the 16 bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QStringList{QStringLiteral("1 行目")};
    QTest::newRow("no event at all")
        << QByteArray("<schedule><day date=\"2024-03-07\"><room name=\"A\"/></day></schedule>")
        << QStringList{QStringLiteral("<event>")};
    QTest::newRow("day date not ISO")
        << QByteArray("<schedule>\n<day date=\"2024-3-7\"/></schedule>")
        << QStringList{QStringLiteral("2 行目"), QStringLiteral("<day>"), QStringLiteral("2024-3-7")};
    // An hour of one digit is accepted elsewhere, as in "9:00", so it is the 時 that makes this
    // unreadable.
    QTest::newRow("unreadable start")
        << oneEvent("<start>9時</start><duration>00:15</duration>") << QStringList{QStringLiteral("<start>"), QStringLiteral("9時")};
    // Minutes are not carried over: 0:75 is an error and not 1 hour 15 minutes.
    QTest::newRow("minutes past 59") << oneEvent("<start>09:00</start><duration>0:75</duration>")
                                     << QStringList{QStringLiteral("<duration>")};
    QTest::newRow("missing duration names the event")
        << oneEvent("<start>09:00</start>") << QStringList{QStringLiteral("<event id=\"7\">"), QStringLiteral("<duration>")};
    // The counterpart to the accepted row in which <date> supplies the start: with neither element
    // there is nothing to take it from.
    QTest::newRow("missing start and date") << oneEvent("<duration>00:15</duration>")
                                            << QStringList{QStringLiteral("<start>")};
    // The tags balance, so broken XML cannot be the reason. With schedule, day, room and event
    // around them the elements go 104 deep, and the message must speak of nesting and name the
    // element.
    QTest::newRow("nesting beyond bounds")
        << oneEvent(QByteArray("<x>").repeated(100) + QByteArray("</x>").repeated(100))
        << QStringList{QStringLiteral("入れ子"), QStringLiteral("<x>")};
}

// Nothing half read: on any error the schedule is empty, at once.
void TestScheduleXml::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, named);
    QElapsedTimer clock;
    clock.start();
    const ScheduleRead read = readScheduleXml(xml);
    // One second is far more than these small inputs need. It fails the test if a refused document
    // is worked through at length before the error comes back.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!read.ok());
    QVERIFY(read.schedule.days.isEmpty());
    QVERIFY2(read.error.startsWith(QStringLiteral("スケジュール XML")), qPrintable(read.error));
    // The message is checked for parts and not as a whole, so its wording may change as long as it
    // still names the place and the text at fault.
    for (const QString &n : named)
        QVERIFY2(read.error.contains(n), qPrintable(read.error + QStringLiteral(" lacks ") + n));
}

void TestScheduleXml::slotsOfTheFixture_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("error"); // a part of it

    const QString a = QStringLiteral("A会場"), b = QStringLiteral("B会場");
    QTest::newRow("a morning's events of one track are named after it")
        << 0 << a << QTime(9, 0) << QTime(9, 56) << QStringList{"A-1-01", "A-1-02", "1003"} << QStringLiteral("半導体")
        << QString();
    // The hours in the name are those of the events, not of the range asked for: from 13:00 to
    // 13:15 + 12 minutes = 13:27, although the range was 12:00 to 18:00.
    QTest::newRow("mixed tracks: the room, the day and the hours")
        << 0 << a << QTime(12, 0) << QTime(18, 0) << QStringList{"A-1-04", "1005"}
        << QStringLiteral("A会場 3月7日（木） 13:00–13:27") << QString();
    // An event belongs to the range by its start alone. One that starts before 12:00 and runs
    // until 12:10 is taken whole, and the name then shows 12:10.
    QTest::newRow("events crossing the range: those starting inside it")
        << 1 << b << QTime(11, 0) << QTime(12, 0) << QStringList{"B-2-02", "B-2-03"}
        << QStringLiteral("B会場 3月8日（金） 11:00–12:10") << QString();
    // Two null times stand for no range. The first three events share a track, but the later ones
    // do not all have it, so the name is made from room, day and hours.
    QTest::newRow("no range is the whole day")
        << 0 << a << QTime() << QTime() << QStringList{"A-1-01", "A-1-02", "1003", "A-1-04", "1005"}
        << QStringLiteral("A会場 3月7日（木） 9:00–13:27") << QString();
    QTest::newRow("the same room on another day")
        << 1 << a << QTime() << QTime() << QStringList{"A-2-01"} << QStringLiteral("A会場 3月8日（金） 9:00–9:15")
        << QString();
    // The morning's last event ends at 9:56 and the next starts at 13:00. The error has to repeat
    // the range, so that the user sees which hours were searched.
    QTest::newRow("nothing in the range") << 0 << a << QTime(10, 0) << QTime(12, 0) << QStringList() << QString()
                                          << QStringLiteral("10:00–12:00 に始まる講演がありません");
    QTest::newRow("a room of another day") << 1 << QStringLiteral("C会場") << QTime() << QTime() << QStringList()
                                           << QString() << QStringLiteral("会場「C会場」");
    // Days are counted from 0, so with two days in the fixture index 2 is the first one out of
    // range.
    QTest::newRow("a day past the last") << 2 << a << QTime() << QTime() << QStringList() << QString()
                                         << QStringLiteral("選んだ日");
}

void TestScheduleXml::slotsOfTheFixture()
{
    QFETCH(int, day);
    QFETCH(QString, room);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(QStringList, codes);
    QFETCH(QString, error);
    const ProgrammeRead read = programmeFromSlot(twoDays(), day, room, from, to, share(20));
    // A row with an error text expects failure: the message must contain the text, no talk may
    // come along, and the columns for codes and session are not looked at.
    if (!error.isEmpty()) {
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QVERIFY(read.programme.talks.isEmpty());
        return;
    }
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Programme &p = read.programme;
    QCOMPARE(codesOf(p), codes);
    QTEST(p.session, "session");
    QCOMPARE(p.room, room);
    // The slot's from is not used as the session start: in the afternoon row it is 12:00, while
    // the programme starts with its first talk at 13:00.
    QCOMPARE(p.plannedStart, p.talks.first().plannedStart);
    // Each talk keeps its own planned start and the event's persons.
    const ScheduleDay &d = twoDays().days.at(day);
    // The result of find_if is used without comparing it to end(). This relies on the checks
    // above: the slot was read from this very room, and the talks have the codes the row lists.
    const ScheduleRoom &r = *std::find_if(d.rooms.begin(), d.rooms.end(),
                                          [&](const ScheduleRoom &x) { return x.name == room; });
    for (const Talk &talk : p.talks) {
        // The event is looked up by code, so codes have to be unique within a room; otherwise a
        // talk would be compared with the first event of that code.
        const ScheduleEvent &e = *std::find_if(r.events.begin(), r.events.end(),
                                               [&](const ScheduleEvent &x) { return x.code == talk.code; });
        // QCOMPARE wants the same type on both sides, and the talk's start is optional, so the
        // event's start is wrapped to match.
        QCOMPARE(talk.plannedStart, std::optional<QTime>(e.start));
        QCOMPARE(talk.title, e.title);
        QCOMPARE(talk.speakers, e.persons);
        // Whatever the split, no minute may be lost or added. The exact shares are left to
        // split().
        QCOMPARE(talk.talkMinutes + talk.discussionMinutes, e.durationMinutes);
    }
}

void TestScheduleXml::split_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<DiscussionSplit>("split");
    QTest::addColumn<int>("talk");
    QTest::addColumn<int>("discussion");

    // For a share, the discussion is rounded to the nearest minute, halves up, and then limited so
    // that the talk keeps at least one minute. 20 % of 13 is 2.6, so 3 and 10; 100 % of 10 would
    // be 10, but is limited to 9.
    QTest::newRow("20 % of 15") << 15 << share(20) << 12 << 3;
    QTest::newRow("20 % of 12 rounds 2.4 down") << 12 << share(20) << 10 << 2;
    QTest::newRow("20 % of 13 rounds 2.6 up") << 13 << share(20) << 10 << 3;
    QTest::newRow("50 % of 5: half a minute goes to the discussion") << 5 << share(50) << 2 << 3;
    QTest::newRow("0 %: all talk") << 15 << share(0) << 15 << 0;
    QTest::newRow("100 % still leaves the talk a minute") << 10 << share(100) << 1 << 9;
    // Half a minute would round up to 1 and use up the whole event, so the limit brings the
    // discussion down to 0.
    QTest::newRow("share of a one-minute event") << 1 << share(50) << 1 << 0;
    QTest::newRow("share beyond bounds is taken as 100 %") << 10 << share(250) << 1 << 9;
    QTest::newRow("event of no length") << 0 << share(20) << 0 << 0;
    QTest::newRow("fixed 5 of 15") << 15 << fixed(5) << 10 << 5;
    QTest::newRow("fixed 5 of 6") << 6 << fixed(5) << 1 << 5;
    // Unlike a share, a fixed discussion is not shortened to fit. If it would leave the talk no
    // minute it is dropped altogether: 5 of 6 gives 1 + 5, but 5 of 5 gives 5 + 0 and not 1 + 4.
    QTest::newRow("fixed 5 of 5: all talk") << 5 << fixed(5) << 5 << 0;
    QTest::newRow("fixed 5 of 3: all talk") << 3 << fixed(5) << 3 << 0;
    QTest::newRow("fixed none") << 12 << fixed(0) << 12 << 0;
    QTest::newRow("fixed negative is none") << 12 << fixed(-3) << 12 << 0;
}

void TestScheduleXml::split()
{
    QFETCH(int, minutes);
    QFETCH(DiscussionSplit, split);
    // The null times take in the whole day, so the single event is found whatever its length, also
    // with 0 minutes.
    const ProgrammeRead read = programmeFromSlot(oneRoom({{QTime(9, 0), minutes}}), 0, QStringLiteral("A会場"), QTime(),
                                                 QTime(), split);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QTEST(read.programme.talks.at(0).talkMinutes, "talk");
    QTEST(read.programme.talks.at(0).discussionMinutes, "discussion");
}

void TestScheduleXml::sessions_data()
{
    using Events = QList<std::pair<QTime, int>>;
    QTest::addColumn<Events>("events");
    QTest::addColumn<QList<QTime>>("bounds"); // from, to of each session

    // The gap runs from the end of one event to the start of the next, not from start to start:
    // 9:00 + 15 is 9:15, and from there to 9:44 are 29 minutes.
    QTest::newRow("a gap of 29 minutes keeps one session")
        << Events{{QTime(9, 0), 15}, {QTime(9, 44), 15}} << QList<QTime>{QTime(9, 0), QTime(9, 59)};
    QTest::newRow("a gap of 30 minutes starts another")
        << Events{{QTime(9, 0), 15}, {QTime(9, 45), 15}}
        << QList<QTime>{QTime(9, 0), QTime(9, 15), QTime(9, 45), QTime(10, 0)};
    // The gap is measured from the latest end so far. The first event lasts until 11:00, so 11:20
    // is only 20 minutes later; counted from the second event's end at 9:40 it would be 100
    // minutes and split the session.
    QTest::newRow("a long event overlapping the next ones")
        << Events{{QTime(9, 0), 120}, {QTime(9, 30), 10}, {QTime(11, 20), 10}}
        << QList<QTime>{QTime(9, 0), QTime(11, 30)};
    // The slot is made one minute long, since with from equal to to the range would have no length
    // for the event to start in.
    QTest::newRow("an event of no length still lies in its slot")
        << Events{{QTime(9, 0), 0}} << QList<QTime>{QTime(9, 0), QTime(9, 1)};
    // 23:30 + 60 minutes would wrap to 0:30, a to earlier than its from. The end is therefore held
    // at the last millisecond of the day.
    QTest::newRow("an event into the night ends with the day")
        << Events{{QTime(23, 30), 60}} << QList<QTime>{QTime(23, 30), QTime(23, 59, 59, 999)};
}

void TestScheduleXml::sessions()
{
    using Events = QList<std::pair<QTime, int>>;
    // The alias is needed here: QFETCH is a macro, and the comma inside std::pair<QTime, int>
    // would split its argument in two.
    QFETCH(Events, events);
    QFETCH(QList<QTime>, bounds);
    const Schedule schedule = oneRoom(events);
    const QList<ScheduleSlot> found = sessionsOf(schedule.days.at(0).rooms.at(0));
    QList<QTime> got;
    // The bounds are laid out flat, two times per session, so a wrong number of sessions shows up
    // as a different length of the list.
    for (const ScheduleSlot &slot : found)
        got << slot.from << slot.to;
    QCOMPARE(got, bounds);
    // Every event lies in one of them.
    qsizetype talks = 0;
    for (const ScheduleSlot &slot : found) {
        // Slots found by sessionsOf() are fed straight back as ranges, so the two functions must
        // agree on which starts a slot takes in. A slot that yields no talk fails on the next
        // line.
        const ProgrammeRead read = programmeFromSlot(schedule, 0, QStringLiteral("A会場"), slot.from, slot.to, share(20));
        QVERIFY2(read.ok(), qPrintable(read.error));
        talks += read.programme.talks.size();
    }
    // An event outside the slots makes the sum too small, one taken by two slots makes it too
    // large.
    QCOMPARE(talks, events.size());
}

void TestScheduleXml::sessionAtTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("session");

    // Sessions 9:00–10:30 and 13:00–15:00.
    QTest::newRow("before the first") << QTime(8, 0) << 0;
    QTest::newRow("during the first") << QTime(10, 0) << 0;
    // The end no longer belongs to the session: at 10:30 sharp the choice moves on to the
    // afternoon, index 1.
    QTest::newRow("the first just over") << QTime(10, 30) << 1;
    QTest::newRow("at lunch") << QTime(12, 0) << 1;
    QTest::newRow("after the last") << QTime(18, 0) << 1;
}

void TestScheduleXml::sessionAtTime()
{
    QFETCH(QTime, now);
    const QList<ScheduleSlot> sessions{{QTime(9, 0), QTime(10, 30)}, {QTime(13, 0), QTime(15, 0)}};
    QTEST(sessionAt(sessions, now), "session");
    // An empty list gives 0 as well, although there is no element 0, so a caller has to check the
    // list before using the index.
    QCOMPARE(sessionAt({}, now), 0);
}

QTEST_GUILESS_MAIN(TestScheduleXml)
#include "tst_schedulexml.moc"
