/*
 * Checks the texts a user gets to see, from reader errors and pace lines to day names and presets,
 * mostly in English, and what a change of language does to objects already alive. The language is
 * one setting shared by the whole process, so a test sets it before it asks for a text, and
 * cleanup() puts Japanese back. The table-driven tests compare finished strings; the last two keep
 * a SpeakerMessage or a Session across a switch and count its signals.
 */
#include "language.h"
#include "programme.h"
#include "programmefile.h"
#include "schedule.h"
#include "schedulexml.h"
#include "session.h"
#include "speakermessage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The library's texts in English, and the switch between the languages.
namespace {

// SCHEDULE_FIXTURES is a string literal set by the build, joined to the slash by the preprocessor.
// A missing fixture aborts the whole run through qFatal, since the tables that call this could not
// be filled properly without it.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SCHEDULE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

// Covers kana with CJK punctuation, the common ideographs and the full-width forms, so a stray 「
// or （ counts as well as a word. It looks at one UTF-16 unit, so characters outside the basic
// plane are not counted.
bool isJapanese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// The Japanese left in a text once what the file itself holds is taken out.
QString japaneseLeft(QString text, const QStringList &own)
{
    // Takes out every occurrence of each quoted piece. A message quoting "十二" leaves nothing when
    // 十二 is listed as the file's own, and would leave 十二 if it were not.
    for (const QString &o : own)
        text.remove(o);
    QString left;
    for (const QChar c : std::as_const(text)) {
        if (isJapanese(c))
            left += c;
    }
    return left;
}

// Stops at the first NUL, so it suits text only; data with NUL bytes, like the workbook below, is
// built with an explicit length.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// Takes the numbers unchecked and sets no title, so rows can hold times beyond what the timer
// accepts.
Talk minutes(int talk, int discussion)
{
    Talk t;
    t.talkMinutes = talk;
    t.discussionMinutes = discussion;
    return t;
}

} // namespace

// Language and Talk are used as table columns and SessionFace is read back from a recorded signal;
// each passes through QVariant, which needs the type declared before its first use.
Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(Talk)
Q_DECLARE_METATYPE(SessionFace)

class TestProgrammeTexts : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests, so the type is registered by the time a QSignalSpy records
    // faceChanged with its argument.
    void initTestCase() { qRegisterMetaType<SessionFace>(); }
    // Qt Test calls this after every row, also after a failed one, so an early return cannot leave
    // English set for the next. Tests that expect Japanese texts at their start depend on it.
    void cleanup() { setInterfaceLanguage(Language::Japanese); }
    void readersMessagesInEnglish_data();
    void readersMessagesInEnglish();
    void fileMessagesNameTheFile_data();
    void fileMessagesNameTheFile();
    void paceLineInBothLanguages_data();
    void paceLineInBothLanguages();
    void reasonsNotTakenInEnglish_data();
    void reasonsNotTakenInEnglish();
    void daysAndSlotsInEnglish();
    void presetsFollowTheLanguageButAShownOneStays();
    void switchingRewritesThePaceLineOnly();
};

void TestProgrammeTexts::readersMessagesInEnglish_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xml");
    QTest::addColumn<QString>("message"); // its start; the whole of it where it is all ours
    QTest::addColumn<QStringList>("own"); // what the file holds, quoted as it is

    // In the rows that use a fixture the line numbers are those of the fixture file, so inserting
    // a line there shifts the expected text.
    QTest::newRow("XML: a duration that is none, with its line and event")
        << fixture(QStringLiteral("bad-duration.xml")) << true
        << QStringLiteral("Schedule XML, line 12, <duration> in <event id=\"1002\">: \"15 min\" is not a length (write HH:MM or H:MM:SS)")
        << QStringList();
    // Ends at the opening bracket because the parser's own wording follows, which this table does
    // not fix.
    QTest::newRow("XML: a broken end tag, the parser's reason in brackets")
        << fixture(QStringLiteral("broken-tag.xml")) << true
        << QStringLiteral("Schedule XML, line 8, <title> in <event>: Cannot be read as XML (") << QStringList();
    QTest::newRow("XML: entities declared (billion laughs)")
        << fixture(QStringLiteral("billion-laughs.xml")) << true
        << QStringLiteral("Schedule XML, line 13: Documents that declare entities (<!ENTITY>) are not read") << QStringList();
    QTest::newRow("XML: an external entity")
        << fixture(QStringLiteral("external-entity.xml")) << true
        << QStringLiteral("Schedule XML, line 4: Documents that declare entities (<!ENTITY>) are not read") << QStringList();
    QTest::newRow("XML: a start that is no time, the event named without an id")
        << utf8("<schedule><day date=\"2024-03-07\"><room name=\"A\"><event><start>9時</start>"
                "<duration>00:15</duration></event></room></day></schedule>")
        << true << QStringLiteral("Schedule XML, line 1, <start> in <event>: \"9時\" is not a time of day (write HH:MM)")
        << QStringList{QStringLiteral("9時")};
    QTest::newRow("XML: not a schedule, no line") << utf8("<html/>") << true
        << QStringLiteral("Not a schedule XML: the first element is <html> (it should be <schedule>)") << QStringList();

    QTest::newRow("CSV: talk minutes no number, the cell quoted on its line")
        << utf8("題目,口演\n講演 1,12\n講演 2,十二\n") << false
        << QStringLiteral("Line 3: Talk time \"十二\" is not a number of minutes (e.g. 12, 12 min)") << QStringList{QStringLiteral("十二")};
    // A day has 24 × 60 = 1440 minutes, so 1441 is the first value beyond it.
    QTest::newRow("CSV: discussion beyond a day")
        << utf8("題目,口演,討論\n講演 1,12,1441分\n") << false
        << QStringLiteral("Line 2: Discussion \"1441分\" is too long (more than a day)") << QStringList{QStringLiteral("1441分")};
    // 口演 and 講演時間 are both accepted as headings for the talk time. Columns count from one, so the
    // clash is between 2 and 3.
    QTest::newRow("CSV: a column named twice, both places")
        << utf8("題目,口演,講演時間\n講演 1,12,12\n") << false
        << QStringLiteral("Line 1: Two columns for \"Talk\" (columns 2 and 3)") << QStringList();
    QTest::newRow("CSV: a state not understood")
        << utf8("題目,口演,状態\n講演 1,12,済み\n") << false
        << QStringLiteral("Line 2: State \"済み\" is not understood (leave it empty, or write cancelled)") << QStringList{QStringLiteral("済み")};
    QTest::newRow("CSV: no header line")
        << utf8("講演 1,12\n") << false
        << QStringLiteral("No header line found (a line naming the columns Title and Talk is needed)") << QStringList();
    // The open quote takes in the final line break, so the reader notices only at the end of the
    // file; the message still has to give the line where the quote began.
    QTest::newRow("CSV: a quote never closed, the line where it opened")
        << utf8("題目,口演\n講演 1,12\n\"講演 2,12\n") << false
        << QStringLiteral("Line 3: The file ends before a quote (\") is closed") << QStringList();
    // 0x81 cannot stand alone in UTF-8, and as the first byte of a Shift-JIS pair it may not be
    // followed by 0x20, so the line fits neither encoding.
    QTest::newRow("CSV: bytes of no encoding, their line")
        << utf8("題目,口演\n講演 1,12\n講演 \x81\x20 2,12\n") << false
        << QStringLiteral("Line 3: Cannot tell the encoding (holds bytes that are neither UTF-8 nor Shift-JIS)") << QStringList();
    QTest::newRow("CSV: an empty file") << QByteArray() << false << QStringLiteral("The file is empty") << QStringList();
}

void TestProgrammeTexts::readersMessagesInEnglish()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xml);
    QFETCH(QString, message);
    QFETCH(QStringList, own);
    // The error comes back as a finished string, so the language has to be set before the reading,
    // not before the comparison.
    setInterfaceLanguage(Language::English);
    const QString error = xml ? readScheduleXml(bytes).error : readProgrammeCsv(bytes).error;
    // Comparing only the start allows for rows whose tail is not ours. The check for leftover
    // Japanese then covers the whole message, the tail included.
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY2(japaneseLeft(error, own).isEmpty(), qPrintable(error));
}

void TestProgrammeTexts::fileMessagesNameTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The complete text: a first line with the kind of document and the file's name without its
    // folder, then the reader's own message.
    QTest::addColumn<QString>("message");

    QTest::newRow("a CSV: the programme, its name, the reader's line")
        << QStringLiteral("talks.csv") << utf8("題目,口演\n講演 1,\n")
        << QStringLiteral("Could not read the programme \"talks.csv\".\nLine 2: The talk time is empty");
    // The first element makes it a schedule, so the text says schedule and not programme, although
    // it holds nothing to read.
    QTest::newRow("a schedule XML: the schedule")
        << QStringLiteral("schedule.xml") << utf8("<schedule/>")
        << QStringLiteral("Could not read the schedule \"schedule.xml\".\nThe schedule XML holds no talk (<event>)");
    QTest::newRow("a workbook: how to save it as CSV")
        << QStringLiteral("talks.xlsx") << QByteArray("PK\x03\x04\x14\0\x06\0", 8)
        << QStringLiteral("Could not read the programme \"talks.xlsx\".\nThis looks like a spreadsheet workbook (.xlsx or .xls). "
                          "Save it again from the spreadsheet as \"CSV UTF-8 (Comma delimited)\" and open that file");
}

void TestProgrammeTexts::fileMessagesNameTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Writing is buffered; without closing first, the reader could find the file still empty.
    file.close();
    setInterfaceLanguage(Language::English);
    QCOMPARE(readProgrammeFile(file.fileName()).error, message);
}

void TestProgrammeTexts::paceLineInBothLanguages_data()
{
    QTest::addColumn<Language>("language");
    // In seconds: positive is behind, negative ahead, and the text gives the size without a sign.
    QTest::addColumn<int>("behind");
    QTest::addColumn<QString>("line");

    // The expected end is always 15:42 below; 24-hour in both languages.
    QTest::newRow("English, one minute behind") << Language::English << 60 << "1 minute behind, expected end 15:42";
    // The rows fix the rounding to whole minutes: 90 seconds is 1.5 and becomes 2, 89 becomes 1,
    // and 29 becomes 0, which reads as on schedule.
    QTest::newRow("English, two minutes behind") << Language::English << 90 << "2 minutes behind, expected end 15:42";
    QTest::newRow("English, one minute ahead") << Language::English << -89 << "1 minute ahead, expected end 15:42";
    QTest::newRow("English, twelve minutes ahead") << Language::English << -720 << "12 minutes ahead, expected end 15:42";
    QTest::newRow("English, on schedule") << Language::English << 29 << "On schedule, expected end 15:42";
    QTest::newRow("Japanese, one minute behind") << Language::Japanese << 60 << "予定より 1 分遅れ、終了見込み 15:42";
    QTest::newRow("Japanese, two minutes ahead") << Language::Japanese << -120 << "予定より 2 分早い、終了見込み 15:42";
    QTest::newRow("Japanese, on schedule") << Language::Japanese << -29 << "予定どおり、終了見込み 15:42";
}

void TestProgrammeTexts::paceLineInBothLanguages()
{
    QFETCH(Language, language);
    QFETCH(int, behind);
    QFETCH(QString, line);
    setInterfaceLanguage(language);
    Pace pace;
    pace.known = true;
    pace.behindSeconds = behind;
    // The seconds matter: 15:41:40 must show as 15:42, so cutting them off would fail all rows.
    pace.expectedEnd = QTime(15, 41, 40);
    QCOMPARE(paceLine(pace), line);
    // A default Pace, on which known was not set, gives an empty line and not a made-up time.
    QCOMPARE(paceLine(Pace()), QString());
}

void TestProgrammeTexts::reasonsNotTakenInEnglish_data()
{
    QTest::addColumn<Talk>("talk");
    QTest::addColumn<QString>("reason");

    QTest::newRow("talk time beyond the boxes")
        << minutes(547, 3) << "Talk time of 547 min is outside what the timer takes (-546 to 546 min)";
    QTest::newRow("discussion below the boxes")
        << minutes(12, -547) << "Discussion of -547 min is outside what the timer takes (-546 to 546 min)";
    // 500 and 47 each lie within 546, but together they make 547, one too many, so the sum needs a
    // check of its own.
    QTest::newRow("each takeable, the sum not")
        << minutes(500, 47) << "Talk time and discussion together, 547 min, are outside -546 to 546 min";
}

void TestProgrammeTexts::reasonsNotTakenInEnglish()
{
    QFETCH(Talk, talk);
    QFETCH(QString, reason);
    setInterfaceLanguage(Language::English);
    // canTake and whyNotTaken must agree: a refused talk has a reason, and one that fits, like 12
    // and 3 minutes, gets an empty string.
    QVERIFY(!canTake(talk));
    QCOMPARE(whyNotTaken(talk), reason);
    QCOMPARE(whyNotTaken(minutes(12, 3)), QString());
}

// The day as the schedule's chooser lists it, and the name a session gets
// from its room, day and hours when its events share no track.
void TestProgrammeTexts::daysAndSlotsInEnglish()
{
    // Read while Japanese is still set, then named in both languages below: the schedule keeps
    // dates, and the names are worked out when asked for.
    const ScheduleRead read = readScheduleXml(fixture(QStringLiteral("two-days.xml")));
    QVERIFY2(read.ok(), qPrintable(read.error));
    // Without a date the day is named by its place, index plus one, so index 1 gives Day 2.
    const ScheduleDay undated;

    setInterfaceLanguage(Language::English);
    QCOMPARE(scheduleDayName(read.schedule.days.at(0), 0), QStringLiteral("Thu 7 Mar"));
    QCOMPARE(scheduleDayName(undated, 1), QStringLiteral("Day 2"));
    const QString a = QStringLiteral("A会場");
    // The window asked for is 12:00 to 18:00, but the session's name carries the hours its talks
    // really take, 13:00 to 13:27.
    const ProgrammeRead slot = programmeFromSlot(read.schedule, 0, a, QTime(12, 0), QTime(18, 0), DiscussionSplit());
    QCOMPARE(slot.programme.session, QStringLiteral("A会場 Thu 7 Mar 13:00–13:27"));
    // Here no talk falls in the window, so the message repeats the window asked for, the only
    // hours there are to name.
    QCOMPARE(programmeFromSlot(read.schedule, 0, a, QTime(10, 0), QTime(12, 0), DiscussionSplit()).error,
             QStringLiteral("No talk in A会場 on Thu 7 Mar starts within 10:00–12:00"));
    // With both times null no window is given, and the message speaks of the room and the day
    // without hours.
    QCOMPARE(programmeFromSlot(read.schedule, 1, QStringLiteral("C会場"), QTime(), QTime(), DiscussionSplit()).error,
             QStringLiteral("Fri 8 Mar has no talks in the room \"C会場\""));
    // Index 1 was the last day, so index 2 has to come back as an error in the result and not as
    // an access past the end.
    QCOMPARE(programmeFromSlot(read.schedule, 2, a, QTime(), QTime(), DiscussionSplit()).error,
             QStringLiteral("The chosen day is not in the schedule"));

    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(scheduleDayName(read.schedule.days.at(0), 0), QStringLiteral("3月7日（木）"));
    QCOMPARE(scheduleDayName(undated, 1), QStringLiteral("第 2 日"));
}

void TestProgrammeTexts::presetsFollowTheLanguageButAShownOneStays()
{
    // Taken before any switch, so it holds the Japanese presets that the list must return to at
    // the end.
    const QStringList japanese = SpeakerMessage::presets();
    setInterfaceLanguage(Language::English);
    const QStringList english = SpeakerMessage::presets();
    // The extra brackets keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(english, (QStringList{"1 minute left", "Please wrap up", "Please move on to questions", "Time is up"}));
    for (const QString &preset : english)
        QCOMPARE(SpeakerMessage::cleaned(preset), preset); // shown whole, on one line

    SpeakerMessage message;
    message.show(english.at(1));
    // Made after show(), so only a signal caused by the switch would be counted.
    QSignalSpy changed(&message, &SpeakerMessage::changed);
    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(SpeakerMessage::presets(), japanese);
    // A message already on show is the speaker's to read and stays in the language it was sent in,
    // even though presets() has gone back to Japanese.
    QCOMPARE(message.text(), english.at(1));
    QCOMPARE(changed.count(), 0);
}

// A switch while a talk runs: the face's pace line comes in the other
// language, everything else of the session stays as it was, and nothing is
// worked out anew (the pace stays the one of the last change, not of now).
void TestProgrammeTexts::switchingRewritesThePaceLineOnly()
{
    QDateTime now(QDate(2026, 9, 14), QTime(14, 2));
    Session session;
    // The session reads now through a reference, so moving the variable moves its clock. now is
    // declared before session and therefore outlives it.
    session.setClock([&now] { return now; });
    Programme programme;
    // Planned for 14:00 and started at 14:02, the session is 2 minutes behind; two talks of 12 + 3
    // minutes from 14:02 end at 14:32, the time in the expected line.
    programme.plannedStart = QTime(14, 0);
    programme.talks = {minutes(12, 3), minutes(12, 3)};
    session.load(programme, QString());
    session.currentStarted();
    now = now.addSecs(30 * 60); // the clock runs on; the face was made at 14:02
    // Copies taken before the switch, to compare with afterwards.
    const SessionFace before = session.face();
    const Pace pace = session.pace();
    QCOMPARE(before.paceLine, QStringLiteral("予定より 2 分遅れ、終了見込み 14:32"));

    // Both spies are made after loading and starting, whose own signals would otherwise be
    // counted.
    QSignalSpy faces(&session, &Session::faceChanged);
    QSignalSpy programmes(&session, &Session::programmeChanged);
    setInterfaceLanguage(Language::English);
    QCOMPARE(faces.count(), 1);
    SessionFace expected = before;
    expected.paceLine = QStringLiteral("2 minutes behind, expected end 14:32");
    // Compared on its own first, because a mismatch prints both strings, while the check of the
    // whole face only says that it failed.
    QCOMPARE(session.face().paceLine, expected.paceLine);
    QVERIFY(session.face() == expected);
    // The face sent with the signal must be the same as the one face() returns, so a listener may
    // use either.
    QVERIFY(faces.at(0).at(0).value<SessionFace>() == expected);
    QCOMPARE(session.pace(), pace);
    QCOMPARE(session.current(), 0);
    // The start still reads 14:02 although the clock now says 14:32, so the switch did not record
    // it again.
    QCOMPARE(session.programme().talks.at(0).actualStart, std::optional(QDateTime(QDate(2026, 9, 14), QTime(14, 2))));

    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(faces.count(), 2);
    // Switching back gives a face equal to the first one, so nothing is lost on the way there and
    // back.
    QVERIFY(session.face() == before);
    QCOMPARE(programmes.count(), 0);

    // Nothing loaded: nothing to tell.
    Session empty;
    QSignalSpy none(&empty, &Session::faceChanged);
    // Japanese was set just above, so this is a real change of language and not a repeat that
    // could pass by being ignored.
    setInterfaceLanguage(Language::English);
    QCOMPARE(none.count(), 0);
}

// The moc include after it is needed because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestProgrammeTexts)
#include "tst_programmetexts.moc"
