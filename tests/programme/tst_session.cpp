/*
 * Drives a Session through loading, stepping, cancelling, moving, timing and editing, and checks
 * what it reports after each step. programme() turns a string of letters into talks, so a data row
 * can give a whole session as "txu" and the expected places in it. Each test that needs a Session
 * builds and loads its own, so no state passes from one to another. Results are read both from the
 * session and from its face, and signal spies count how often a change is announced.
 */
#include "session.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QDate Day(2026, 9, 14);

// "t" takeable, "x" cancelled, "h" held before, "u" minutes the timer
// cannot take; each talk is 12 + 3 minutes and named by its place.
Programme programme(const QString &kinds)
{
    Programme p;
    p.session = QStringLiteral("一般講演 B-2");
    p.room = QStringLiteral("B 会場");
    p.plannedStart = QTime(14, 0);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        Talk t;
        // Codes count from 01 but titles and speakers from 0, so the first talk is B-2-01 with 題目
        // 0. Each code is unique, which lets a test follow a talk after a move.
        t.code = QStringLiteral("B-2-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        t.title = QStringLiteral("題目 %1").arg(i);
        t.speakers = {QStringLiteral("話者 %1").arg(i), QStringLiteral("共著者")};
        t.talkMinutes = 12;
        t.discussionMinutes = 3;
        switch (kinds.at(i).toLatin1()) {
        case 'x': t.cancelled = true; break;
        case 'h':
            // Held talks start 15 minutes apart from 13:00: an "h" in third place gives 13:30.
            t.actualStart = QDateTime(Day, QTime(13, 0).addSecs(int(i) * 900));
            t.actualSeconds = 900;
            break;
        case 'u': t.talkMinutes = 600; break;
        default: break;
        }
        p.talks.append(t);
    }
    return p;
}

// Takes the current index out of each recorded faceChanged, oldest first, so one comparison checks
// both how many signals came and what they carried.
QList<int> currentOfFaces(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<SessionFace>().current.index;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(SessionFace)

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other test functions, so the spies can store a SessionFace in a QVariant.
    void initTestCase() { qRegisterMetaType<SessionFace>(); }
    void loadPicksFirstNotHeld_data();
    void loadPicksFirstNotHeld();
    void stepping_data();
    void stepping();
    void cancelMovesCurrentOn();
    void moveKeepsCurrentTalk_data();
    void moveKeepsCurrentTalk();
    void faceChangesOncePerChange();
    void recordsAndPace();
    void minutesEdit();
};

void TestSession::loadPicksFirstNotHeld_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("current");

    QTest::newRow("fresh programme: the first") << "ttt" << 0;
    QTest::newRow("held ones skipped") << "hht" << 2;
    QTest::newRow("cancelled and untakeable skipped") << "xut" << 2;
    QTest::newRow("nothing left to take") << "hxu" << -1;
    QTest::newRow("empty programme") << "" << -1;
}

void TestSession::loadPicksFirstNotHeld()
{
    QFETCH(QString, kinds);
    QFETCH(int, current);
    Session s;
    s.load(programme(kinds), QStringLiteral("/tmp/p.csv"));
    QCOMPARE(s.current(), current);
    // Being loaded depends on having talks, not on having a current one: "hxu" is loaded with
    // current -1, the empty programme is not loaded.
    QCOMPARE(s.isLoaded(), !kinds.isEmpty());
    QCOMPARE(s.face().loaded, !kinds.isEmpty());
    QCOMPARE(s.face().current.index, current);
}

void TestSession::stepping_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");

    QTest::newRow("neighbours") << "ttt" << 1 << 2 << 0;
    // Forwards from 3, places 4 and 5 are passed over and the end gives -1; backwards, 2 and 1 are
    // passed over and 0 is found.
    QTest::newRow("skips cancelled and untakeable") << "txutux" << 3 << -1 << 0;
    // Stepping differs from loading here: load() passes over held talks, previousIndex() stops at
    // one.
    QTest::newRow("held talks can be gone back to") << "hht" << 2 << -1 << 1;
    QTest::newRow("at the ends") << "tt" << 0 << 1 << -1;
}

void TestSession::stepping()
{
    QFETCH(QString, kinds);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, previous);
    Session s;
    s.load(programme(kinds), {});
    QVERIFY(s.setCurrent(from));
    QCOMPARE(s.nextIndex(), next);
    QCOMPARE(s.previousIndex(), previous);
    // A talk that can never be current is refused and nothing changes.
    for (int i = -1; i <= kinds.size(); ++i) {
        const QChar k = i >= 0 && i < kinds.size() ? kinds.at(i) : QChar();
        if (i < 0 || i >= kinds.size() || k == 'x' || k == 'u') {
            QVERIFY(!s.setCurrent(i));
            QCOMPARE(s.current(), from);
        }
    }
}

void TestSession::cancelMovesCurrentOn()
{
    Session s;
    s.load(programme("ttut"), {});
    s.setCancelled(0, true);
    QCOMPARE(s.current(), 1);
    QCOMPARE(s.face().next.index, 2); // shown, though it cannot be taken
    s.setCancelled(1, true);
    // Talk 2 cannot be taken, so the current place goes from 1 straight to 3.
    QCOMPARE(s.current(), 3);
    s.setCancelled(3, true);
    QCOMPARE(s.current(), -1);
    s.setCancelled(0, false);
    // Bringing a talk back does not select it; current stays -1 until setCurrent() is called.
    QCOMPARE(s.current(), -1);
    QVERIFY(s.setCurrent(0));
    // Cancelling another talk leaves the current one.
    s.setCancelled(3, false);
    s.setCancelled(1, false);
    s.setCancelled(3, true);
    QCOMPARE(s.current(), 0);
    QCOMPARE(s.face().next.index, 1);
    s.setCancelled(1, true);
    QCOMPARE(s.face().next.index, 2);
}

void TestSession::moveKeepsCurrentTalk_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("after");

    QTest::newRow("the current talk itself") << 1 << 1 << 3 << 3;
    // The order 0 1 2 3 becomes 1 2 3 0, so talk 2 ends at place 1. The argument "to" is the moved
    // talk's final place.
    QTest::newRow("a talk from before to after it") << 2 << 0 << 3 << 1;
    // The order becomes 3 0 1 2, which pushes talk 1 to place 2.
    QTest::newRow("a talk from after to before it") << 1 << 3 << 0 << 2;
    QTest::newRow("a talk on its far side") << 1 << 2 << 3 << 1;
    QTest::newRow("out of range") << 1 << 1 << 4 << 1;
}

void TestSession::moveKeepsCurrentTalk()
{
    QFETCH(int, current);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, after);
    Session s;
    Programme p = programme("tttt");
    // Printed slots: they stay with the places in the order.
    for (int i = 0; i < 4; ++i)
        p.talks[i].plannedStart = QTime(14, 0).addSecs(i * 900);
    s.load(p, {});
    QVERIFY(s.setCurrent(current));
    // Copied before the move, because afterwards this place may hold another talk.
    const QString code = s.programme().talks[current].code;
    s.move(from, to);
    QCOMPARE(s.current(), after);
    QCOMPARE(s.programme().talks[after].code, code);
    QCOMPARE(s.face().current.code, code);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.summary(i).plannedStart, QTime(14, 0).addSecs(i * 900));
}

void TestSession::faceChangesOncePerChange()
{
    Session s;
    // Both spies exist before load(), so its signals are counted as the first of each.
    QSignalSpy faces(&s, &Session::faceChanged);
    QSignalSpy changes(&s, &Session::programmeChanged);
    s.load(programme("tttt"), {});
    QCOMPARE(currentOfFaces(faces), QList<int>{0});
    QVERIFY(s.setCurrent(0)); // no-op
    s.move(2, 2);
    s.setCancelled(1, false);
    QVERIFY(s.setMinutes(0, 12, 3));
    s.currentEnded(60); // not started: no record
    // The five calls above leave the session as it was, so both counts still show the load alone.
    QCOMPARE(faces.size(), 1);
    QCOMPARE(changes.size(), 1);

    QVERIFY(s.setCurrent(1));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(currentOfFaces(faces), (QList<int>{0, 1}));
    // Cancelling the talk after next changes the table, not what the views
    // show; cancelling one before the current talk moves its planned start.
    s.setCancelled(3, true);
    QCOMPARE(faces.size(), 2);
    // One each for the load, the step to talk 1 and the cancelling of talk 3: a new current talk
    // counts as a programme change too.
    QCOMPARE(changes.size(), 3);
    s.setCancelled(0, true);
    QCOMPARE(faces.size(), 3);
    // Talk 1 was planned for 14:15; without the 15 minutes of talk 0 it moves up to 14:00.
    QCOMPARE(faces.last().at(0).value<SessionFace>().current.plannedStart, QTime(14, 0));
    s.clear();
    QCOMPARE(faces.size(), 4);
    QVERIFY(!faces.last().at(0).value<SessionFace>().loaded);
    s.clear();
    QCOMPARE(faces.size(), 4);
    QCOMPARE(changes.size(), 5);
}

void TestSession::recordsAndPace()
{
    // The clock lambda holds a reference to this variable, so assigning to it moves the session's
    // time. It is declared before the session and so outlives it.
    QDateTime now(Day, QTime(14, 6));
    Session s;
    s.setClock([&now] { return now; });
    s.load(programme("ttt"), {});
    QVERIFY(s.face().paceLine.isEmpty());

    s.currentStarted();
    QCOMPARE(s.programme().talks[0].actualStart, QDateTime(Day, QTime(14, 6)));
    // Three talks of 15 minutes from 14:00 end at 14:45; starting 6 minutes late gives 14:51.
    QCOMPARE(s.face().paceLine, QStringLiteral("予定より 6 分遅れ、終了見込み 14:51"));
    // Only the first Start of a talk is its start.
    now = QDateTime(Day, QTime(14, 9));
    s.currentStarted();
    QCOMPARE(s.programme().talks[0].actualStart, QDateTime(Day, QTime(14, 6)));

    now = QDateTime(Day, QTime(14, 25));
    s.currentEnded(17 * 60);
    QCOMPARE(s.programme().talks[0].actualSeconds, std::optional<qint64>(17 * 60));
    // The end is the recorded start plus the length, not the clock's 14:25: 14:06 + 17 minutes =
    // 14:23, which is 8 after the planned 14:15. The two talks left add 30 minutes, giving 14:53.
    QCOMPARE(s.face().paceLine, QStringLiteral("予定より 8 分遅れ、終了見込み 14:53"));
    // A second Reset with nothing run keeps the length.
    s.currentEnded(0);
    QCOMPARE(s.programme().talks[0].actualSeconds, std::optional<qint64>(17 * 60));

    // The next talk is a no-show; the one after it starts at once.
    s.setCancelled(1, true);
    now = QDateTime(Day, QTime(14, 26, 10));
    QVERIFY(s.setCurrent(2));
    s.currentStarted();
    // With talk 1 cancelled, talk 2 is planned for 14:15. Starting at 14:26:10 is 11 whole minutes
    // late, and 15 minutes more give 14:41.
    QCOMPARE(s.face().paceLine, QStringLiteral("予定より 11 分遅れ、終了見込み 14:41"));
    // A start alone makes a talk held; no length is recorded yet.
    QVERIFY(s.programme().talks[2].held());
}

void TestSession::minutesEdit()
{
    Session s;
    s.load(programme("tt"), {});
    QCOMPARE(s.summary(1).plannedStart, QTime(14, 15));
    QVERIFY(s.setMinutes(0, 25, 5));
    QCOMPARE(s.summary(1).plannedStart, QTime(14, 30));
    QCOMPARE(s.face().next.plannedStart, QTime(14, 30));
    // A length that is refused, or a place past the last talk, returns false and leaves the
    // earlier 25 minutes in place.
    QVERIFY(!s.setMinutes(0, 547, 0));
    QVERIFY(!s.setMinutes(2, 10, 0));
    QCOMPARE(s.programme().talks[0].talkMinutes, 25);
    QCOMPARE(s.summary(0).presenter, QStringLiteral("話者 0"));
    QVERIFY(!s.summary(2).isValid());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
