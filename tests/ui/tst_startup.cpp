/*
 * Checks how Form1 starts from Tavrin.cfg in the fixture's folder and what Exit writes back there.
 * A test that needs a file puts it in place before start(), because the controls are compared with
 * its contents straight afterwards. Exit is then pressed through exited(), and the file is
 * compared byte for byte with what settingsFile() or a data row gives. The later tests make
 * reading, saving or backing up fail and check the notice, the state of the window and the bytes
 * left on disk.
 */
#include "fonts.h"
#include "formfixture.h"
#include "mmcontrol.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>

// Qt Test runs the private slots in the order declared, and feeds startsFromTheSettingsFile from
// the slot with the _data suffix. Each test builds its own FormFixture, so none relies on a window
// left by another.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void startsFromTheSettingsFile_data();
    void startsFromTheSettingsFile();
    void exitActsOnlyInReady();
    void exitSavesFieldsNotBoxes();
    void unreadableFileIsReportedAndKept();
    void failedSaveStaysOpenAndCanBeRetried();
    void backupImpossibleAsksBeforeSavingWithoutIt();
    void vanishedStartFolderClaimsNoOldFile();
};

namespace {

// The seven lines that follow the two of numbers. The non-ASCII ones are spelled as byte escapes,
// so the comparisons do not depend on the encoding of this source.
const QByteArray Texts = "Tavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n"
                         "\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n"
                         "\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n";

// settingsFile("8,2,1", "1") gives "8,2,1\r\n1\r\n" and then Texts, nine lines in all.
QByteArray settingsFile(const QByteArray &numbers, const QByteArray &countdown)
{
    return numbers + "\r\n" + countdown + "\r\n" + Texts;
}

// Opened without QIODevice::Text, so each \r\n reaches the disk unchanged. A failing QVERIFY
// leaves only this helper: the test is marked failed, but its caller runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both read as an empty array, so absence has to be checked with
// QFile::exists.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts only signals that have arrived when the click returns. An ending that comes later, after
// a question is answered, needs a spy of its own and a wait.
bool exited(FormFixture &f)
{
    QSignalSpy ended(&f.form(), &Form1::programEnded);
    f.click("Command4");
    return ended.count() == 1;
}

} // namespace

void TestStartup::startsFromTheSettingsFile_data()
{
    // Names and types must match the QFETCH lines. Qt Test streams a bare literal as a QString,
    // hence the explicit QByteArray around the byte columns.
    QTest::addColumn<QByteArray>("numbers");
    QTest::addColumn<QByteArray>("countdown");
    QTest::addColumn<bool>("check1");
    QTest::addColumn<bool>("check2");
    QTest::addColumn<QString>("banners");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QByteArray>("saved"); // the first two lines written at Exit

    QTest::newRow("warning 5 ticks the box and becomes 1")
        << QByteArray("8,2,5") << QByteArray("1") << true << true << "T--" << "08:00" << QByteArray("8,2,1\r\n1\r\n");
    // 9 is longer than the talk of 8 minutes: the box stays clear, yet the number is saved as it
    // was loaded.
    QTest::newRow("warning 9 leaves the box and stays 9")
        << QByteArray("8,2,9") << QByteArray("1") << false << true << "T--" << "08:00" << QByteArray("8,2,9\r\n1\r\n");
    QTest::newRow("warning -1 ticks the box")
        << QByteArray("8,2,-1") << QByteArray("1") << true << true << "T--" << "08:00" << QByteArray("8,2,1\r\n1\r\n");
    // The box is clear although the warning is saved as 1, so the expected file cannot be worked
    // out from the boxes.
    QTest::newRow("talk 1 with warning 1: bell 1 at once, no banner")
        << QByteArray("1,2,1") << QByteArray("1") << false << true << "---" << "01:00" << QByteArray("1,2,1\r\n1\r\n");
    QTest::newRow("countdown 2 shows elapsed time and stays 2")
        << QByteArray("8,2,1") << QByteArray("2") << true << false << "T--" << "00:00" << QByteArray("8,2,1\r\n2\r\n");
    QTest::newRow("countdown 0")
        << QByteArray("8,2,0") << QByteArray("0") << false << false << "T--" << "00:00" << QByteArray("8,2,0\r\n0\r\n");
    // With a talk of 0 the countdown begins at the discussion's 2 minutes, 02:00.
    QTest::newRow("no talk time starts in the discussion")
        << QByteArray("0,2,0") << QByteArray("1") << false << true << "-D-" << "02:00" << QByteArray("0,2,0\r\n1\r\n");
    // Unlike a warning of -1, which is saved as 1, the -3 is written back unchanged.
    QTest::newRow("negative discussion stays")
        << QByteArray("8,-3,1") << QByteArray("0") << true << false << "T--" << "00:00" << QByteArray("8,-3,1\r\n0\r\n");
}

void TestStartup::startsFromTheSettingsFile()
{
    QFETCH(QByteArray, numbers);
    QFETCH(QByteArray, countdown);
    QFETCH(bool, check1);
    QFETCH(bool, check2);
    QFETCH(QString, banners);
    QFETCH(QString, clock);
    QFETCH(QByteArray, saved);

    FormFixture f;
    write(f.dir() + "/Tavrin.cfg", settingsFile(numbers, countdown));
    f.start();
    QCOMPARE(f.find<QCheckBox>("Check1")->isChecked(), check1);
    QCOMPARE(f.find<QCheckBox>("Check2")->isChecked(), check2);
    QCOMPARE(f.banners(), banners);
    QCOMPARE(f.text("Label3"), clock);
    QCOMPARE(f.find<MMControl>("MMControl1")->state(), MMControl::State::Open);
    // Searched without a name, so a message box of any kind fails the row.
    QVERIFY(!f.form().findChild<QMessageBox *>());
    QVERIFY(exited(f));
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), saved + Texts);
    for (const char *channel : {"MMControl1", "MMControl2", "MMControl3"})
        QCOMPARE(f.find<MMControl>(channel)->state(), MMControl::State::Closed);
}

void TestStartup::exitActsOnlyInReady()
{
    FormFixture f;
    f.start();
    f.click("Command1");
    QVERIFY(!exited(f)); // running
    f.click("Command3");
    QVERIFY(!exited(f)); // paused
    // Neither refused Exit may have saved anything on the way.
    QVERIFY(!QFile::exists(f.dir() + "/Tavrin.cfg"));
    f.click("Command1"); // Reset
    QVERIFY(exited(f));
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), settingsFile("8,2,1", "1"));
}

void TestStartup::exitSavesFieldsNotBoxes()
{
    FormFixture f;
    f.start();
    f.click("Text1"); // empties it: talk time 0, warning off
    // Only the digits are sent and nothing that ends the entry, so the talk time is still 0 when
    // Exit saves, not 15.
    QTest::keyClicks(f.find("Text1"), QStringLiteral("15"));
    QVERIFY(exited(f));
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), settingsFile("0,2,0", "1"));
}

void TestStartup::unreadableFileIsReportedAndKept()
{
    FormFixture f;
    const QByteArray broken = "8,2\r\n"; // ends before the third number
    write(f.dir() + "/Tavrin.cfg", broken);
    f.start();
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("SettingsNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible()); // once the window itself is on screen
    QVERIFY(!notice->isModal());
    QCOMPARE(notice->parentWidget(), &f.form()); // kept above the window
    QVERIFY(notice->text().contains(QStringLiteral("Tavrin.cfg")));
    // In the top right corner, clear of the middle of the clock.
    const QRect window = f.form().geometry();
    // Tests a point 8 px left of and 8 px below the notice's corner: for a top right of (600, 20)
    // that is (592, 28).
    QVERIFY(window.contains(notice->frameGeometry().topRight() - QPoint(8, -8)));
    QVERIFY(!notice->frameGeometry().contains(f.form().mapToGlobal(f.find("Label3")->geometry().center())));
    QCOMPARE(f.text("Text1"), QStringLiteral("8")); // start-up values
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), broken); // nothing written at load

    QVERIFY(exited(f));
    QCOMPARE(read(f.dir() + "/Tavrin.cfg.bak"), broken);
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), settingsFile("8,2,1", "1"));
}

void TestStartup::failedSaveStaysOpenAndCanBeRetried()
{
    FormFixture f;
    // A folder bearing the file's name cannot be opened for writing, which makes the save fail.
    QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("Tavrin.cfg")));
    f.start();
    QVERIFY(!exited(f));
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("SaveNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isModal());
    QVERIFY(f.form().isVisible());
    QCOMPARE(f.text("Command1"), QStringLiteral("開始"));
    QCOMPARE(f.find<MMControl>("MMControl3")->state(), MMControl::State::Open);
    QVERIFY(QFileInfo(f.dir() + "/Tavrin.cfg").isDir()); // left exactly as it was
    QVERIFY(notice->text().contains(QStringLiteral("元のファイルはそのまま残っています")));

    // rmdir removes only an empty folder, so its success also shows that nothing was left inside.
    QVERIFY(QDir(f.dir()).rmdir(QStringLiteral("Tavrin.cfg")));
    QVERIFY(exited(f));
    QCOMPARE(read(f.dir() + "/Tavrin.cfg"), settingsFile("8,2,1", "1"));
}

void TestStartup::backupImpossibleAsksBeforeSavingWithoutIt()
{
    FormFixture f;
    const QByteArray broken = "8,2\r\n";
    // The loop below fills .bak and then .bak.1 to .bak.999, each holding its own number so that
    // an overwritten one would show.
    write(f.dir() + "/Tavrin.cfg", broken);
    // Every backup name holds some other file.
    for (int n = 0; n < 1000; ++n)
        write(f.dir() + (n == 0 ? QStringLiteral("/Tavrin.cfg.bak") : QStringLiteral("/Tavrin.cfg.bak.%1").arg(n)),
              QByteArray::number(n));
    f.start();

    // Escape, then the button that keeps the file, then the one that saves.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes}) {
        QVERIFY(!exited(f));
        // The QPointer turns null once the box is deleted. Waiting for that below keeps the next
        // round from finding the old question.
        QPointer<QMessageBox> question = f.form().findChild<QMessageBox *>(QStringLiteral("BackupQuestion"));
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QVERIFY(!question->isModal());
        QVERIFY2(question->text().contains(QStringLiteral("バックアップを作らずに保存しますか")), qPrintable(question->text()));
        // The buttons say what they do, and the text names them so; Enter
        // and Escape both keep the file.
        QCOMPARE(question->button(QMessageBox::Yes)->text(), QStringLiteral("保存する"));
        QCOMPARE(question->button(QMessageBox::No)->text(), QStringLiteral("保存しない"));
        QVERIFY(question->text().contains(QStringLiteral("［保存する］"))
                && question->text().contains(QStringLiteral("［保存しない］")) && !question->text().contains(QStringLiteral("［はい］")));
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
        // Both edges come from QRect::right(), so the gap is exact: a window ending at 631 puts
        // the question's edge at 623.
        QCOMPARE(question->frameGeometry().right(), f.form().geometry().right() - 8); // in the corner
        QVERIFY(!question->frameGeometry().contains(f.form().mapToGlobal(f.find("Label3")->geometry().center())));
        QCOMPARE(read(f.dir() + "/Tavrin.cfg"), broken);
        // Created after exited() has returned, so it counts only an ending brought about by the
        // answer.
        QSignalSpy ended(&f.form(), &Form1::programEnded);
        // Cancel merely stands for the Escape key here and is not looked up as a button.
        if (answer == QMessageBox::Cancel)
            QTest::keyClick(question, Qt::Key_Escape);
        else
            QTest::mouseClick(question->button(answer), Qt::LeftButton);
        QTRY_VERIFY(!question);
        if (answer != QMessageBox::Yes) {
            QCOMPARE(ended.count(), 0);
            QCOMPARE(read(f.dir() + "/Tavrin.cfg"), broken);
            // Still in Ready with the sounds open, which the next round needs to press Exit again.
            QCOMPARE(f.text("Command1"), QStringLiteral("開始"));
            QCOMPARE(f.find<MMControl>("MMControl3")->state(), MMControl::State::Open);
        } else {
            QTRY_COMPARE(ended.count(), 1);
            QCOMPARE(read(f.dir() + "/Tavrin.cfg"), settingsFile("8,2,1", "1"));
            // Still the content written for n = 0, so saving without a backup did not overwrite
            // the other file.
            QCOMPARE(read(f.dir() + "/Tavrin.cfg.bak"), QByteArray("0"));
        }
    }
}

void TestStartup::vanishedStartFolderClaimsNoOldFile()
{
    FormFixture f;
    f.start();
    // Removed only after start(), so the failure arises at Exit. No old file is left, and the
    // notice must not say that one remains.
    QVERIFY(QDir(f.dir()).removeRecursively());
    QVERIFY(!exited(f));
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("SaveNotice"));
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(QStringLiteral("フォルダー")) && notice->text().contains(QStringLiteral("ありません"))
                 && !notice->text().contains(QStringLiteral("元のファイル")),
             qPrintable(notice->text()));
}

// Supplies main(). The moc output is included after it because a class with Q_OBJECT is defined in
// this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
