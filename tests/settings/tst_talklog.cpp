/*
 * Checks the talk log as bytes on disk: the CSV text one record becomes, how it is appended to
 * files in different states, and which talk and times a live TalkLog writes. The first tests call
 * appendTalk and talkLogLine directly with the values of record(); the last two publish clock
 * faces through a ClockSource and read back what the log wrote. Log files live in a QTemporaryDir
 * made by the test that uses them, so no test sees another's log.
 */
#include "talklog.h"

#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTalkLog : public QObject
{
    Q_OBJECT

private slots:
    void newLogStartsWithBomAndHeader();
    void appendingKeepsEveryEarlierByte_data();
    void appendingKeepsEveryEarlierByte();
    void failureCarriesTheReason();
    void talkColumnsQuotedAsSpreadsheetsRead_data();
    void talkColumnsQuotedAsSpreadsheetsRead();
    void lineNamesTheTalkCurrentAtStart();
    void overSecondsOfARun_data();
    void overSecondsOfARun();
};

namespace {

// 905 seconds are 15 minutes and 5 seconds, so the 5 over agree with 12 + 3 minutes. reset is left
// at its default, which the expected lines show as リセット; a test of the other ending has to set it.
TalkRecord record()
{
    TalkRecord r;
    r.start = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7));
    r.talkMinutes = 12;
    r.discussionMinutes = 3;
    r.runningSeconds = 905;
    r.overSeconds = 5;
    r.stops = 1;
    return r;
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestTalkLog::newLogStartsWithBomAndHeader()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TalkLogFileName);
    QVERIFY(appendTalk(path, record()).ok);
    // The header is written out here instead of taken from talkLogHeader(), which other tests rely
    // on, so this is the test that pins its wording. The byte order mark is joined as raw bytes
    // ahead of the converted text.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("日付,開始時刻,口演時間（分）,討論時間（分）,最後の停止までの秒数,合計時間の超過秒数,停止回数,終わり方,"
                         "番号,題目,発表者\r\n"
                         "2026-03-09,14:05:07,12,3,905,5,1,リセット,,,\r\n").toUtf8();
    QCOMPARE(read(path), expected);
}

void TestTalkLog::appendingKeepsEveryEarlierByte_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("between"); // what the append puts before its line
    QTest::addColumn<QByteArray>("header");  // ahead of everything, for an empty file
    const QByteArray header = talkLogHeader();
    QTest::newRow("a log of ours") << header + talkLogLine(record()) << QByteArray() << QByteArray();
    // The old header stays at eight columns though the new line has eleven: nothing already in the
    // file is rewritten.
    QTest::newRow("a log of eight columns, written before the talk's columns")
        << QByteArray("\xEF\xBB\xBF")
               + QStringLiteral("日付,開始時刻,口演時間（分）,討論時間（分）,最後の停止までの秒数,合計時間の超過秒数,停止回数,"
                                "終わり方\r\n2026-03-08,09:30:00,12,3,700,0,0,リセット\r\n").toUtf8()
        << QByteArray() << QByteArray();
    // The missing line end has to be supplied first, or the new record would run on from "last
    // line".
    QTest::newRow("edited by hand, no line end at the end")
        << QByteArray("\xEF\xBB\xBFnotes,\xE3\x81\x82\r\nlast line") << QByteArray("\r\n") << QByteArray();
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The closing line feed alone counts as a line end, so nothing goes between.
    QTest::newRow("not even text") << QByteArray("\x00\x01\x02\n", 4) << QByteArray() << QByteArray();
    QTest::newRow("empty: gets the header") << QByteArray() << QByteArray() << header;
}

void TestTalkLog::appendingKeepsEveryEarlierByte()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, between);
    QFETCH(QByteArray, header);
    QTemporaryDir dir;
    const QString path = dir.filePath(TalkLogFileName);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(earlier);
    f.close();
    TalkRecord r = record();
    // Turns the eighth column from リセット into リセットせずに終了.
    r.reset = false;
    QVERIFY(appendTalk(path, r).ok);
    QCOMPARE(read(path), header + earlier + between + "2026-03-09,14:05:07,12,3,905,5,1,"
                             + QStringLiteral("リセットせずに終了").toUtf8() + ",,,\r\n");
}

void TestTalkLog::failureCarriesTheReason()
{
    QTemporaryDir dir;
    // A folder under the log's own name makes opening it for writing fail, whatever the user's
    // permissions.
    QVERIFY(QDir(dir.path()).mkdir(TalkLogFileName));
    const AppendResult folder = appendTalk(dir.filePath(TalkLogFileName), record());
    QVERIFY(!folder.ok);
    QVERIFY(!folder.reason.isEmpty());
    const AppendResult gone = appendTalk(dir.filePath("no such folder/" + TalkLogFileName), record());
    QVERIFY(!gone.ok);
    QVERIFY(!gone.reason.isEmpty());

    // A disk that fills up in the middle of the line: the process may write
    // no file beyond a few bytes.
    struct rlimit before;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that appendTalk can report.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered, so the process may raise it again. 16 bytes are fewer than
    // the header alone needs.
    small.rlim_cur = 16;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Checked only after the limit and the signal handler are back: a failing QVERIFY returns at
    // once and would leave later tests with the 16 bytes.
    const AppendResult full = appendTalk(dir.filePath("full.csv"), record());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    QVERIFY(!full.ok);
    QVERIFY2(full.reason.contains(QStringLiteral("ディスク")), qPrintable(full.reason));
}

void TestTalkLog::talkColumnsQuotedAsSpreadsheetsRead_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("presenter");
    QTest::addColumn<QString>("columns"); // the line's last three columns as written
    QTest::newRow("plain text stays as it is")
        << "B-2-03" << QStringLiteral("深層学習による音声認識") << QStringLiteral("山田 太郎")
        << QStringLiteral("B-2-03,深層学習による音声認識,山田 太郎");
    QTest::newRow("a comma in the title")
        << "1" << QStringLiteral("計測、制御, そして学習") << "Sato" << QStringLiteral("1,\"計測、制御, そして学習\",Sato");
    // The expected text reads from the left: an empty number and its comma, the opening quote,
    // Hello between two doubled quotes, the closing quote, and the comma before an empty
    // presenter.
    QTest::newRow("quotes in the title are doubled")
        << "" << QStringLiteral("\"Hello\" と言う") << "" << QStringLiteral(",\"\"\"Hello\"\" と言う\",");
    QTest::newRow("a line break kept inside quotes")
        << "A1" << QStringLiteral("一行目\r\n二行目\n三行目") << "Li, Wei"
        << QStringLiteral("A1,\"一行目\r\n二行目\n三行目\",\"Li, Wei\"");
    QTest::newRow("a lone quote in the number") << "3\"" << "T" << "P" << QStringLiteral("\"3\"\"\",T,P");
}

void TestTalkLog::talkColumnsQuotedAsSpreadsheetsRead()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, presenter);
    QFETCH(QString, columns);
    TalkRecord r = record();
    r.talk = {code, title, presenter};
    QCOMPARE(QString::fromUtf8(talkLogLine(r)),
             QStringLiteral("2026-03-09,14:05:07,12,3,905,5,1,リセット,") + columns + QStringLiteral("\r\n"));
}

// Three runs of a real TalkLog; the names it is given change while the first
// one runs, as when a programme is opened in the middle of a talk.
void TestTalkLog::lineNamesTheTalkCurrentAtStart()
{
    QTemporaryDir dir;
    ClockSource source;
    TimerState state;
    TalkLog log(&source, &state, dir.path());
    log.setClocks([] { return 0; }, [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)); });
    const auto publish = [&source](std::initializer_list<RunState> states) {
        ClockFace face;
        for (const RunState s : states) {
            face.run = s;
            source.publish(face);
        }
    };
    const auto start = [&publish] { publish({RunState::Running}); };
    const auto stopAndReset = [&publish] { publish({RunState::Paused, RunState::Ready}); };
    const auto run = [&] {
        start();
        stopAndReset();
    };
    TalkNames current{"B-2-02", QStringLiteral("第二の講演"), QStringLiteral("鈴木 花子")};
    int asked = 0;

    log.setTalkNames([&current, &asked] {
        ++asked;
        return current;
    });
    start(); // while the log is off: the names are taken all the same
    log.setEnabled(true);
    // Changed before the first run ends: its line must still carry B-2-02, the names held at its
    // start.
    current = {"B-2-03", QStringLiteral("第三の講演"), QStringLiteral("高橋 一郎")};
    stopAndReset();
    run();
    log.setTalkNames({});
    run();
    // Once for each of the first two starts, including the one made while the log was off; stops
    // and resets don't ask.
    QCOMPARE(asked, 2);

    // Splitting at the line feed leaves the carriage return on each line, hence the \r in the
    // endings below.
    const QList<QByteArray> lines = read(dir.filePath(TalkLogFileName)).mid(talkLogHeader().size()).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and what follows the last line end
    QVERIFY2(lines[0].endsWith(QStringLiteral(",B-2-02,第二の講演,鈴木 花子\r").toUtf8()), lines[0].constData());
    QVERIFY2(lines[1].endsWith(QStringLiteral(",B-2-03,第三の講演,高橋 一郎\r").toUtf8()), lines[1].constData());
    QVERIFY2(lines[2].endsWith(QStringLiteral("リセット,,,\r").toUtf8()), lines[2].constData());
}

void TestTalkLog::overSecondsOfARun_data()
{
    QTest::addColumn<qint64>("runningMs");
    QTest::addColumn<QByteArray>("line"); // seconds run, seconds over
    QTest::newRow("within its time: none over") << qint64(300'400) << QByteArray(",300,0,");
    // 900'999 ms are cut, not rounded, to 900 s, just the 15 × 60 of the total, so the last 999 ms
    // don't count as over.
    QTest::newRow("exactly at the total: none over") << qint64(900'999) << QByteArray(",900,0,");
    QTest::newRow("past the total") << qint64(905'000) << QByteArray(",905,5,");
}

// Start, Stop after runningMs, Reset, on a 12 + 3 minute talk.
void TestTalkLog::overSecondsOfARun()
{
    QFETCH(qint64, runningMs);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    ClockSource source;
    TimerState state;
    state.time1 = 12;
    state.time2 = 3;
    state.timesum = 15;
    TalkLog log(&source, &state, dir.path());
    qint64 now = 0;
    log.setClocks([&now] { return now; }, [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)); });
    log.setEnabled(true);
    ClockFace face;
    for (const auto &[ms, run] : {std::pair(0, RunState::Running), std::pair(1, RunState::Paused),
                                  std::pair(2, RunState::Ready)}) {
        // ms is the number of the step, not a time. Reset comes 5 seconds after Stop, and those
        // seconds must not be counted: 905'000 ms give 905 even though Reset falls at 910'000.
        now = ms == 1 ? runningMs : ms == 2 ? runningMs + 5000 : 0;
        face.run = run;
        source.publish(face);
    }
    const QByteArray written = read(dir.filePath(TalkLogFileName));
    QCOMPARE(QString::fromUtf8(written.mid(talkLogHeader().size())),
             QString::fromUtf8("2026-03-09,14:05:07,12,3" + line + "1,") + QStringLiteral("リセット,,,\r\n"));
}

QTEST_GUILESS_MAIN(TestTalkLog)
#include "tst_talklog.moc"
