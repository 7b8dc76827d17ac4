#include "fonts.h"
#include "formfixture.h"
#include "manualclock.h"
#include "mmcontrol.h"
#include "plugins.h"

#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>

#include <memory>
#include <vector>

// The window where the bells' plug-in cannot be had (this test program is
// built in a folder with none beside it): the channels stay silent, the user
// is told once, and the clock runs on.
class TestSilentBells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toldOnceWhileTheClockRunsOn();
    void toldAfterTheNoticeBeforeIt();

private:
    // Starts the window with the three default bell files beside it and
    // waits until every channel has found that it cannot sound.
    void startAndWaitForTheChannels(FormFixture &f);
    static int bellNotices(FormFixture &f);

    ManualClock m_clock;
};

void TestSilentBells::initTestCase()
{
    installFontSubstitutions();
    for (const QString &folder : plugins::folders())
        QVERIFY2(!QFile::exists(folder + QStringLiteral("/libtavrin-bells.so")), qPrintable(folder));
}

void TestSilentBells::startAndWaitForTheChannels(FormFixture &f)
{
    for (const char *name : {"Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav"})
        QVERIFY(QFile::copy(QStringLiteral(TAVRIN_ASSETS_DIR "/") + name, f.dir() + '/' + name));
    m_clock.setMs(0);
    f.start(m_clock);
    std::vector<std::unique_ptr<QSignalSpy>> unavailable;
    for (const char *name : {"MMControl1", "MMControl2", "MMControl3"})
        unavailable.push_back(std::make_unique<QSignalSpy>(f.find<MMControl>(name), &MMControl::outputUnavailable));
    for (const auto &spy : unavailable)
        QTRY_COMPARE(spy->count(), 1);
}

int TestSilentBells::bellNotices(FormFixture &f)
{
    return int(f.form().findChildren<QMessageBox *>(QStringLiteral("BellNotice")).size());
}

void TestSilentBells::toldOnceWhileTheClockRunsOn()
{
    FormFixture f;
    startAndWaitForTheChannels(f);
    QCOMPARE(bellNotices(f), 1);
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("BellNotice"));
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("libtavrin-bells.so")));
    QVERIFY(notice->text().contains(QStringLiteral("ベルは鳴りません")));

    // A whole run to past the total end rings all three bells; each asks its
    // channel, and nothing more is told.
    QSignalSpy rang1(f.find<MMControl>("MMControl1"), &MMControl::rang);
    QSignalSpy rang3(f.find<MMControl>("MMControl3"), &MMControl::rang);
    // Each channel looked for the plug-in once, and neither looks nor tells again.
    QSignalSpy toldAgain(f.find<MMControl>("MMControl3"), &MMControl::outputUnavailable);
    f.click("Check2");
    f.click("Command1");
    for (int s = 0; s <= 600; ++s) {
        m_clock.setMs(400 + 1000 * s);
        f.ticks(1);
    }
    QCOMPARE(f.text("Label3"), QStringLiteral("10:00"));
    QCOMPARE(rang1.count(), 1);
    QCOMPARE(rang3.count(), 1);
    QCOMPARE(bellNotices(f), 1);
    notice->close();
    QTRY_COMPARE(bellNotices(f), 0);
    f.find<MMControl>("MMControl3")->setCommand(QStringLiteral("Play"));
    QTest::qWait(50);
    QCOMPARE(bellNotices(f), 0);
    QCOMPARE(toldAgain.count(), 0);

    // Rung before its file is read, a channel without the plug-in tells
    // once and stays silent.
    MMControl early;
    QSignalSpy told(&early, &MMControl::outputUnavailable);
    early.setFileName(f.dir() + QStringLiteral("/Tavrin-bell1.wav"));
    early.setCommand(QStringLiteral("Open"));
    early.setCommand(QStringLiteral("Play"));
    QTRY_COMPARE(told.count(), 1);
    early.setCommand(QStringLiteral("Play"));
    QTest::qWait(50);
    QCOMPARE(told.count(), 1);
}

void TestSilentBells::toldAfterTheNoticeBeforeIt()
{
    FormFixture f;
    QFile settings(f.dir() + QStringLiteral("/Tavrin.cfg"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("8,2\r\n"); // ends before the third number
    settings.close();
    startAndWaitForTheChannels(f);
    auto *unreadable = f.form().findChild<QMessageBox *>(QStringLiteral("SettingsNotice"));
    QVERIFY(unreadable);
    QTRY_VERIFY(unreadable->isVisible());
    QCOMPARE(bellNotices(f), 0);
    unreadable->close();
    QTRY_COMPARE(bellNotices(f), 1);
    QVERIFY(!f.form().findChild<QMessageBox *>(QStringLiteral("SettingsNotice")));
}

QTEST_MAIN(TestSilentBells)
#include "tst_silentbells.moc"
