#include "fonts.h"
#include "notregular.h"
#include "roomfixture.h"
#include "talklog.h"
#include "webswitch.h"

#include <QFile>
#include <QMessageBox>

#include <algorithm>

class TestRoomLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void oneLinePerRun();
    void logThatIsNoFileIsReportedAndTheClockRunsOn_data();
    void logThatIsNoFileIsReportedAndTheClockRunsOn();
    void optionsThatAreNoFileAreReportedAtStart_data();
    void optionsThatAreNoFileAreReportedAtStart();
};

namespace {

const QDateTime Start(QDate(2026, 12, 20), QTime(9, 15, 0));

// Time that moves only when the test says so.
struct Clocks
{
    qint64 ms = 0;
    void attach(TalkLog *log)
    {
        log->setClocks([this] { return ms; }, [this] { return Start.addMSecs(ms); });
    }
};

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's lines after the header, as text, for a readable comparison.
QStringList records(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    return lines.mid(1);
}

void addNotRegularRows()
{
    QTest::addColumn<int>("kind");
    for (const NotRegular kind : AllNotRegular)
        QTest::newRow(describe(kind)) << int(kind);
}

// The clock still runs and the chair's keys still reach it.
void clockRunsOn(RoomFixture &f)
{
    QCOMPARE(QApplication::activeWindow(), &f.form());
    f.click("Check2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label3"), QStringLiteral("00:01"), 2500);
}

} // namespace

void TestRoomLog::oneLinePerRun()
{
    RoomFixture f;
    f.startRoom();
    Clocks clocks;
    clocks.attach(f.room().talkLog());
    f.typeInto("Text1", QStringLiteral("1"), false);
    f.typeInto("Text2", QStringLiteral("1"), true);
    f.action("TalkLogAction")->trigger();

    // Two minutes planned; 70.4 s, a stop, 90.9 s more past the total, a stop: 161 whole seconds.
    f.run(QStringLiteral("1"));
    clocks.ms = 70'400;
    f.run(QStringLiteral("3"));
    clocks.ms = 100'000;
    f.run(QStringLiteral("3"));
    clocks.ms = 190'900;
    f.run(QStringLiteral("3"));
    clocks.ms = 500'000; // a stop lasts as long as it likes
    f.run(QStringLiteral("1"));
    const QString path = f.dir() + "/" + TalkLogFileName;
    const QByteArray first = talkLogHeader() + QByteArray("2026-12-20,09:15:00,1,1,161,41,2,リセット,,,\r\n");
    QCOMPARE(records(read(path)), records(first));
    QCOMPARE(read(path), first);

    // A run the close box ends, still running: its time so far, marked.
    clocks.ms = 600'000;
    f.run(QStringLiteral("1"));
    clocks.ms = 3'600'000 + 610'000; // over an hour: not reduced to the clock's
    f.form().close();
    QCOMPARE(records(read(path)).value(1), QStringLiteral("2026-12-20,09:25:00,1,1,3610,3490,0,リセットせずに終了,,,"));
    QCOMPARE(read(path), first + QByteArray("2026-12-20,09:25:00,1,1,3610,3490,0,リセットせずに終了,,,\r\n"));
}

void TestRoomLog::logThatIsNoFileIsReportedAndTheClockRunsOn_data()
{
    addNotRegularRows();
}

void TestRoomLog::logThatIsNoFileIsReportedAndTheClockRunsOn()
{
    QFETCH(int, kind);
    RoomFixture f;
    const QString path = f.dir() + "/" + TalkLogFileName;
    QVERIFY(makeNotRegular(path, NotRegular(kind)));
    Form1 &form = f.startRoom();
    f.action("TalkLogAction")->trigger();
    {
        BlockWatch watch("Start, Stop, Reset with the log on", 10000);
        f.run(QStringLiteral("1..31"));
    }
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("LogNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(!notice->isModal());
    QVERIFY(notice->text().contains(TalkLogFileName));
    const QString why = NotRegular(kind) == NotRegular::DanglingLink ? QStringLiteral("リンク先がありません")
                                                                     : QStringLiteral("普通のファイルではありません");
    QVERIFY2(notice->text().contains(why), qPrintable(notice->text()));
    QVERIFY(stillNotRegular(path, NotRegular(kind)));
    clockRunsOn(f);
}

void TestRoomLog::optionsThatAreNoFileAreReportedAtStart_data()
{
    addNotRegularRows();
}

// Start-up as the program does it: the room reads its choices, the browser
// view's switch reads its own, then the window is shown.
void TestRoomLog::optionsThatAreNoFileAreReportedAtStart()
{
    QFETCH(int, kind);
    RoomFixture f;
    const QString path = f.dir() + "/" + OptionsFileName;
    QVERIFY(makeNotRegular(path, NotRegular(kind)));
    {
        BlockWatch watch("start-up", 10000);
        Form1 &form = f.startRoom();
        WebSwitch web(&form, f.dir());
        web.addMenuEntries(f.room().menu()->menu());
        f.room().showWindow();
        web.startAtLaunch(std::nullopt);
    }
    QVERIFY(f.form().isVisible());
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("OptionsNotice"));
    if (NotRegular(kind) == NotRegular::DanglingLink) {
        QVERIFY(!notice); // as if missing, until a choice is saved
    } else {
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(OptionsFileName) && notice->text().contains(QStringLiteral("普通のファイルではありません")),
                 qPrintable(notice->text()));
    }

    // A choice that cannot be kept says why, and leaves the entry alone.
    {
        BlockWatch watch("saving a choice", 10000);
        f.action("FullScreenAtStartAction")->trigger();
    }
    const QList<QMessageBox *> notices = f.form().findChildren<QMessageBox *>(QStringLiteral("OptionsNotice"));
    const auto shown = std::find_if(notices.begin(), notices.end(), [](QMessageBox *m) { return m->isVisible(); });
    QVERIFY(shown != notices.end());
    QVERIFY2((*shown)->text().contains(QStringLiteral("保存できませんでした")), qPrintable((*shown)->text()));
    QVERIFY(stillNotRegular(path, NotRegular(kind)));
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    clockRunsOn(f);
}

QTEST_MAIN(TestRoomLog)
#include "tst_roomlog.moc"
