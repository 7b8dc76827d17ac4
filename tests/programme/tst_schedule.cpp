/*
 * Checks the timing rules of a conference session: the planned start of each talk, the running
 * delay and expected end, the line of text that reports them, and the limits on talk lengths.
 * Helpers turn short strings into Talk and Programme values, so that a table row shows a whole
 * case. Qt Test pairs a method with the one named after it plus _data: the latter fills a table,
 * the former then runs once per row and compares the result with the expected columns.
 */
#include "programme.h"
#include "schedule.h"

#include <QTest>

// Talks are written "minutes[/discussion][@hh:mm][x][!hh:mm+seconds]":
// "12/3" a talk of 12 + 3 minutes, "@14:30" its own planned start, "x"
// cancelled, "!14:02+900" held from 14:02 for 900 seconds ("+" alone: started,
// still running).
namespace {

// Held starts and the asked "now" both get this date through at(), so a difference between them is
// a plain number of seconds: 14:06 against 14:00 is 360, whatever day the test runs on.
const QDate Day(2026, 9, 14);

// More than five characters are read with seconds, so "14:02" and "14:02:30" both work. Text in
// another form gives an invalid time.
QDateTime at(const QString &hhmm)
{
    return QDateTime(Day, QTime::fromString(hhmm, hhmm.size() > 5 ? "HH:mm:ss" : "HH:mm"));
}

// Takes the spec apart from its right end, since a later marker would spoil the text before it.
// "12/3@14:30!14:15+" first loses "!14:15+" (held from 14:15), then "@14:30" (own start), and
// "12/3" is left for the minutes.
Talk talk(const QString &spec)
{
    Talk t;
    QString rest = spec;
    const qsizetype bang = rest.indexOf('!');
    if (bang >= 0) {
        const QString held = rest.mid(bang + 1);
        rest.truncate(bang);
        const qsizetype plus = held.indexOf('+');
        t.actualStart = at(held.left(plus));
        // With "+" as the last character there is nothing to convert and actualSeconds keeps its
        // default, which stands for a talk still running: in "14:00+" plus is 5 and the size 6.
        if (plus + 1 < held.size())
            t.actualSeconds = held.mid(plus + 1).toLongLong();
    }
    // The mark has to go before the planned start is read: "14:15x" does not match HH:mm and would
    // give an invalid time.
    if (rest.endsWith('x')) {
        t.cancelled = true;
        rest.chop(1);
    }
    const qsizetype atSign = rest.indexOf('@');
    if (atSign >= 0) {
        t.plannedStart = QTime::fromString(rest.mid(atSign + 1), "HH:mm");
        rest.truncate(atSign);
    }
    const QStringList minutes = rest.split('/');
    // value() gives an empty string past the end of the list and toInt() turns that into 0, so
    // "12" alone means 12 + 0. A minus sign survives: "-5/0" is a talk of -5 minutes.
    t.talkMinutes = minutes.value(0).toInt();
    t.discussionMinutes = minutes.value(1).toInt();
    return t;
}

Programme programme(const QString &start, const QStringList &talks)
{
    Programme p;
    // An empty start leaves the field untouched instead of storing an invalid QTime; the rows
    // without a session start depend on this.
    if (!start.isEmpty())
        p.plannedStart = QTime::fromString(start, "HH:mm");
    for (const QString &spec : talks)
        p.talks.append(talk(spec));
    return p;
}

// A talk without a known start still gets its "-", so the text also shows how many starts came
// back and at which position one is lacking.
QString times(const QList<QTime> &list)
{
    QStringList out;
    for (const QTime &t : list)
        out << (t.isValid() ? t.toString("HH:mm") : QStringLiteral("-"));
    return out.join(' ');
}

} // namespace

class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void pace_data();
    void pace();
    void paceLine_data();
    void paceLine();
    void canTakeAtTheLimits_data();
    void canTakeAtTheLimits();
};

void TestSchedule::plan_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("talks");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("end");

    QTest::newRow("talks follow one another from the session's start")
        << "14:00" << QStringList{"12/3", "25/5", "12/3"} << "14:00 14:15 14:45" << "15:00";
    QTest::newRow("a cancelled talk takes no time")
        << "14:00" << QStringList{"12/3", "12/3x", "12/3"} << "14:00 14:15 14:15" << "14:30";
    // A cancelled talk still gets a start, 14:15 here, but the end is that of the last talk that
    // takes place: 14:00 + 15 minutes.
    QTest::newRow("a cancelled last talk does not end the session")
        << "14:00" << QStringList{"12/3", "12/3x"} << "14:00 14:15" << "14:15";
    QTest::newRow("own start leaves a gap, the next follows it")
        << "14:00" << QStringList{"12/3", "12/3@14:30", "12/3"} << "14:00 14:30 14:45" << "15:00";
    // An own start is not pushed back by the talk before it. The first talk lasts until 14:30, the
    // second stays at 14:20, and the third follows the second at 14:35.
    QTest::newRow("own start earlier than the talk before ends: an overlap")
        << "14:00" << QStringList{"25/5", "12/3@14:20", "12/3"} << "14:00 14:20 14:35" << "14:50";
    QTest::newRow("a talk's own start wins over the session's")
        << "14:00" << QStringList{"12/3@14:05", "12/3"} << "14:05 14:20" << "14:35";
    QTest::newRow("no session start: the first talk's own start")
        << "" << QStringList{"12/3@09:30", "12/3"} << "09:30 09:45" << "10:00";
    // Here the plan is counted backwards from 10:00: 10 minutes earlier is 09:50, another 15
    // earlier is 09:35.
    QTest::newRow("no session start: talks before the first own start end where it begins")
        << "" << QStringList{"12/3", "10/0", "12/3@10:00"} << "09:35 09:50 10:00" << "10:15";
    QTest::newRow("negative minutes plan no time")
        << "14:00" << QStringList{"-5/0", "12/3"} << "14:00 14:00" << "14:15";
    QTest::newRow("no start known anywhere")
        << "" << QStringList{"12/3", "12/3"} << "- -" << "-";
    QTest::newRow("the plan runs past midnight on the clock")
        << "23:50" << QStringList{"12/3", "12/3"} << "23:50 00:05" << "00:20";
    QTest::newRow("every talk cancelled has no end")
        << "14:00" << QStringList{"12/3x"} << "14:00" << "-";
}

void TestSchedule::plan()
{
    QFETCH(QString, start);
    QFETCH(QStringList, talks);
    QFETCH(QString, starts);
    QFETCH(QString, end);
    const Programme p = programme(start, talks);
    QCOMPARE(times(plannedStarts(p)), starts);
    const std::optional<QTime> e = plannedEnd(p);
    QCOMPARE(e ? e->toString("HH:mm") : QStringLiteral("-"), end);
}

void TestSchedule::pace_data()
{
    QTest::addColumn<QStringList>("talks");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("behind");
    QTest::addColumn<QString>("expectedEnd");

    // Three talks of 12 + 3 from 14:00: planned end 14:45.
    QTest::newRow("nothing started yet: not known")
        << QStringList{"12/3", "12/3", "12/3"} << 0 << "13:58" << false << 0 << "";
    QTest::newRow("first talk started on time")
        << QStringList{"12/3!14:00+", "12/3", "12/3"} << 0 << "14:00" << true << 0 << "14:45:00";
    QTest::newRow("late start carries to the end")
        << QStringList{"12/3!14:06+", "12/3", "12/3"} << 0 << "14:06" << true << 360 << "14:51:00";
    QTest::newRow("talk ran over: measured from its end")
        << QStringList{"12/3!14:00+1140", "12/3", "12/3"} << 0 << "14:19" << true << 240
        << "14:49:00";
    // The second talk was planned for 14:15 and has not begun at 14:20, so it is taken to begin
    // now: 300 seconds behind, with two talks of 15 minutes still to come.
    QTest::newRow("next talk made current after the overrun starts no earlier than now")
        << QStringList{"12/3!14:00+1140", "12/3", "12/3"} << 1 << "14:20" << true << 300
        << "14:50:00";
    QTest::newRow("the current talk running over its planned length, asked late")
        << QStringList{"12/3!14:00+", "12/3", "12/3"} << 0 << "14:20" << true << 300
        << "14:50:00";
    QTest::newRow("session ahead: talk ended early")
        << QStringList{"12/3!14:00+600", "12/3", "12/3"} << 0 << "14:10" << true << -300
        << "14:40:00";
    QTest::newRow("ahead, next talk started early")
        << QStringList{"12/3!14:00+600", "12/3!14:11+", "12/3"} << 1 << "14:11" << true << -240
        << "14:41:00";
    QTest::newRow("a no-show takes no time")
        << QStringList{"12/3!14:00+900", "12/3x", "12/3!14:15+"} << 2 << "14:15" << true << 0
        << "14:30:00";
    // The delay is measured against the current talk's own printed start, not against the time the
    // cancelled talk frees: 14:15 against 14:30 is -900.
    QTest::newRow("a no-show in a printed slot: the next talk started early is ahead")
        << QStringList{"12/3!14:00+900", "12/3@14:15x", "12/3@14:30!14:15+"} << 2 << "14:15"
        << true << -900 << "14:30:00";
    // The break does not absorb a delay. The first talk ends at 14:18, the planned 15 minutes of
    // break follow, and the second starts at 14:33 instead of 14:30.
    QTest::newRow("a planned gap stays while the delay carries over it")
        << QStringList{"12/3!14:03+", "12/3@14:30", "12/3"} << 0 << "14:03" << true << 180
        << "15:03:00";
    QTest::newRow("current talk not started, waiting for a planned break to end")
        << QStringList{"12/3!14:00+900", "12/3@14:30", "12/3"} << 1 << "14:16" << true << 0
        << "15:00:00";
    QTest::newRow("a talk passed over without being held takes no time")
        << QStringList{"12/3!14:00+900", "12/3", "12/3!14:15+"} << 2 << "14:15" << true << -900
        << "14:30:00";
    // Compare the row with a planned break, where the talk waits for 14:30. Here the time before
    // the slot belonged to the talk passed over, so the start is now, 14:16, which is 840 seconds
    // early.
    QTest::newRow("after a talk passed over the current one need not wait for its slot")
        << QStringList{"12/3!14:00+900", "12/3", "12/3"} << 2 << "14:16" << true << -840
        << "14:31:00";
    // The asked time does not count once the last talk is over: 14:31 + 900 seconds is 14:46, one
    // minute past the planned 14:45, although it is already 14:50.
    QTest::newRow("all held, none current: how the last talk ended")
        << QStringList{"12/3!14:00+900", "12/3!14:15+900", "12/3!14:31+900"} << -1 << "14:50"
        << true << 60 << "14:46:00";
}

void TestSchedule::pace()
{
    QFETCH(QStringList, talks);
    QFETCH(int, current);
    QFETCH(QString, now);
    QFETCH(bool, known);
    QFETCH(int, behind);
    QFETCH(QString, expectedEnd);
    const Pace pace = paceAt(programme("14:00", talks), current, at(now));
    QCOMPARE(pace.known, known);
    // Without a known pace the other two columns are only fillers and are not compared.
    if (!known)
        return;
    QCOMPARE(pace.behindSeconds, behind);
    QCOMPARE(pace.expectedEnd.toString("HH:mm:ss"), expectedEnd);
}

void TestSchedule::paceLine_data()
{
    QTest::addColumn<int>("behind");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("line");

    QTest::newRow("six minutes behind") << 360 << "15:42:00" << "予定より 6 分遅れ、終了見込み 15:42";
    QTest::newRow("two minutes ahead") << -120 << "15:30:00" << "予定より 2 分早い、終了見込み 15:30";
    // Delay and end are rounded to the nearest minute independently, halves upwards in size: 29 s
    // is no delay and 30 s is one minute, while 15:36:29 shows as 15:36 and 15:36:30 as 15:37.
    QTest::newRow("29 s behind is on time") << 29 << "15:36:29" << "予定どおり、終了見込み 15:36";
    QTest::newRow("29 s ahead is on time") << -29 << "15:35:31" << "予定どおり、終了見込み 15:36";
    QTest::newRow("30 s behind is a minute") << 30 << "15:36:30" << "予定より 1 分遅れ、終了見込み 15:37";
    QTest::newRow("5 min 29 s rounds down") << 329 << "15:41:29" << "予定より 5 分遅れ、終了見込み 15:41";
    QTest::newRow("end rounds across midnight") << 60 << "23:59:45" << "予定より 1 分遅れ、終了見込み 00:00";
}

void TestSchedule::paceLine()
{
    QFETCH(int, behind);
    QFETCH(QString, end);
    QFETCH(QString, line);
    Pace pace;
    pace.known = true;
    pace.behindSeconds = behind;
    pace.expectedEnd = QTime::fromString(end, "HH:mm:ss");
    // The leading :: is needed because inside the class the plain name finds the test method,
    // which takes no argument. A default Pace has to give an empty line.
    QCOMPARE(::paceLine(pace), line);
    QCOMPARE(::paceLine(Pace()), QString());
}

void TestSchedule::canTakeAtTheLimits_data()
{
    QTest::addColumn<int>("talk");
    QTest::addColumn<int>("discussion");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<QString>("reasonHas");

    QTest::newRow("an ordinary talk") << 12 << 3 << true << "";
    QTest::newRow("zero minutes") << 0 << 0 << true << "";
    QTest::newRow("negative minutes the boxes take") << -5 << 2 << true << "";
    QTest::newRow("546 + 0 at the limit") << 546 << 0 << true << "";
    QTest::newRow("-546 + 0 at the limit") << -546 << 0 << true << "";
    QTest::newRow("talk 547") << 547 << 0 << false << "口演時間 547 分";
    QTest::newRow("discussion 547") << 0 << 547 << false << "討論時間 547 分";
    QTest::newRow("discussion -547") << 0 << -547 << false << "討論時間 -547 分";
    // Each part alone is within 546, so only the check of the sum can refuse this talk.
    QTest::newRow("sum 547 of two takeable parts") << 500 << 47 << false << "合計 547 分";
    QTest::newRow("sum -547") << -500 << -47 << false << "合計 -547 分";
    // The message must show 70000 itself; a value cut to 16 bits would appear as 4464.
    QTest::newRow("beyond 16 bits") << 70000 << 0 << false << "口演時間 70000 分";
}

void TestSchedule::canTakeAtTheLimits()
{
    QFETCH(int, talk);
    QFETCH(int, discussion);
    QFETCH(bool, takes);
    QFETCH(QString, reasonHas);
    Talk t;
    t.talkMinutes = talk;
    t.discussionMinutes = discussion;
    QCOMPARE(canTake(t), takes);
    const QString reason = whyNotTaken(t);
    QCOMPARE(reason.isEmpty(), takes);
    // Accepted rows pass here too, since any string contains the empty one.
    QVERIFY2(reason.contains(reasonHas), qPrintable(reason));
    QVERIFY(!reason.contains('\n'));
}

QTEST_APPLESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
