#include "fonts.h"
#include "formfixture.h"
#include "mmcontrol.h"
#include "privateserver.h"
#include "soundprobe.h"
#include "toolkit.h"

#include <QFile>
#include <QStandardPaths>

// The window's mark that the bells are silent: shown while the sound server
// is away, whether it was never there at start or went away later, and gone
// by itself once the server is back.
class TestBellsMark : public QObject
{
    Q_OBJECT

private slots:
    void shownOnlyWhileTheServerIsAway();
};

void TestBellsMark::shownOnlyWhileTheServerIsAway()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        if (soundprobe::soundRequired())
            QFAIL("pulseaudio is needed (TAVRIN_REQUIRE_SOUND is set)");
        qWarning("*** BELLS MARK TEST SKIPPED: pulseaudio is missing. ***");
        QSKIP("no pulseaudio");
    }
    installFontSubstitutions();
    PrivateServer server;
    server.useForThisProcess(); // not started yet
    FormFixture f;
    for (const char *name : {"Tavrin-bell1.wav", "Tavrin-bell2.wav", "Tavrin-bell3.wav"})
        QVERIFY(QFile::copy(QStringLiteral(TAVRIN_ASSETS_DIR "/") + name, f.dir() + '/' + name));
    f.start();
    const auto shown = [&f] {
        const auto *mark = f.form().findChild<Label *>(QStringLiteral("BellsSilent"));
        return mark && mark->isVisible();
    };
    QVERIFY(!shown());
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
    const auto *mark = f.form().findChild<Label *>(QStringLiteral("BellsSilent"));
    QVERIFY(mark->text().contains(QStringLiteral("ベルが鳴りません")));
    // Inside the window at the design's size, clear of the clock's digits.
    QVERIFY(f.form().rect().contains(mark->geometry()));
    QVERIFY(mark->geometry().bottom() < f.find<QWidget>("Label3")->geometry().top()
                + f.find<QWidget>("Label3")->height() / 5);

    QVERIFY(server.start());
    QTRY_VERIFY_WITH_TIMEOUT(!shown(), 5000);
    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
    QVERIFY(server.start());
    QTRY_VERIFY_WITH_TIMEOUT(!shown(), 5000);
    server.kill();
}

QTEST_MAIN(TestBellsMark)
#include "tst_bellsmark.moc"
