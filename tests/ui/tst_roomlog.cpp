#include "fonts.h"
#include "roomfixture.h"
#include "talklog.h"

#include <QFile>
#include <QMessageBox>

class TestRoomLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void oneLinePerRun();
    void unwritableLogIsReportedAndTheClockRunsOn();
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
    const QByteArray first = talkLogHeader() + QByteArray("2026-12-20,09:15:00,1,1,161,41,2,リセット\r\n");
    QCOMPARE(records(read(path)), records(first));
    QCOMPARE(read(path), first);

    // A run the close box ends, still running: its time so far, marked.
    clocks.ms = 600'000;
    f.run(QStringLiteral("1"));
    clocks.ms = 3'600'000 + 610'000; // over an hour: not reduced to the clock's
    f.form().close();
    QCOMPARE(records(read(path)).value(1), QStringLiteral("2026-12-20,09:25:00,1,1,3610,3490,0,リセットせずに終了"));
    QCOMPARE(read(path), first + QByteArray("2026-12-20,09:25:00,1,1,3610,3490,0,リセットせずに終了\r\n"));
}

void TestRoomLog::unwritableLogIsReportedAndTheClockRunsOn()
{
    RoomFixture f;
    QVERIFY(QDir(f.dir()).mkdir(TalkLogFileName));
    Form1 &form = f.startRoom();
    f.action("TalkLogAction")->trigger();
    f.run(QStringLiteral("1..31"));
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("LogNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(!notice->isModal());
    QVERIFY(notice->text().contains(TalkLogFileName));
    QCOMPARE(QApplication::activeWindow(), &form); // the keys still reach the clock
    f.click("Check2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(form.clockSource()->face().run, RunState::Running);
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label3"), QStringLiteral("00:01"), 2500);
}

QTEST_MAIN(TestRoomLog)
#include "tst_roomlog.moc"
