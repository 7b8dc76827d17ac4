#include "commondialog.h"
#include "fonts.h"
#include "helpprobe.h"
#include "roomfixture.h"

#include <QLineEdit>

class TestChairKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void actsAsItsButton_data();
    void actsAsItsButton();
    void escapeOnlyLeavesFullScreen();
    void aHeldKeyStepsOnce();
};

namespace {

// Everything a key could change: the clock and its run state, the minute
// box, full screen, the speaker screen and the help.
QString snapshot(RoomFixture &f)
{
    const ClockFace &face = f.form().clockSource()->face();
    const bool help = f.find<CommonDialog>("CommonDialog1")->viewerProcessId() != 0;
    return QStringLiteral("%1 %2 %3 %4 sw=%5 t=%6 box=%7 full=%8 speaker=%9 help=%10")
        .arg(face.text, face.caption1, face.caption3, f.banners())
        .arg(f.state().sw)
        .arg(f.state().t)
        .arg(f.text("Text1"))
        .arg(f.form().isFullScreen())
        .arg(f.room().speaker()->isOpen())
        .arg(help);
}

// The help opens in the real program, started as the viewer.
void useRealViewer(RoomFixture &f)
{
    f.find<CommonDialog>("CommonDialog1")->setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
}

// The button or menu entry a key stands for; empty for none.
void pressReference(RoomFixture &f, const QString &reference)
{
    if (reference == QLatin1String("Command1") || reference == QLatin1String("Command3")
        || reference == QLatin1String("Command2"))
        f.click(reference.toLatin1().constData());
    else if (!reference.isEmpty())
        f.action(reference.toLatin1().constData())->trigger();
}

} // namespace

void TestChairKeys::actsAsItsButton_data()
{
    QTest::addColumn<QString>("presses");  // from Ready to the state under test
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("reference"); // what the key must equal

    struct State { const char *name; const char *presses; };
    const State states[] = {{"Ready", ""}, {"Running", "1.."}, {"Paused", "1..3"}};
    struct Key { const char *name; Qt::Key key; const char *ready; const char *running; const char *paused; };
    const Key keys[] = {
        {"PageDown", Qt::Key_PageDown, "Command1", "Command3", "Command3"},
        {"PageUp", Qt::Key_PageUp, "", "", "Command1"},
        {"F1", Qt::Key_F1, "Command2", "Command2", "Command2"},
        {"F2", Qt::Key_F2, "SpeakerScreenAction", "SpeakerScreenAction", "SpeakerScreenAction"},
        {"F11", Qt::Key_F11, "FullScreenAction", "FullScreenAction", "FullScreenAction"},
    };
    for (const State &s : states) {
        for (const Key &k : keys) {
            const char *ref = s.name[0] == 'R' ? (s.name[1] == 'e' ? k.ready : k.running) : k.paused;
            QTest::addRow("%s, %s, button focused", s.name, k.name)
                << QString::fromLatin1(s.presses) << int(k.key) << QStringLiteral("Command1") << QString::fromLatin1(ref);
            QTest::addRow("%s, %s, minute box focused: nothing", s.name, k.name)
                << QString::fromLatin1(s.presses) << int(k.key) << QStringLiteral("Text1") << QString();
        }
    }
    // Space on a focused button is Qt's own click of that button.
    QTest::newRow("Running, Space on Stop") << "1.." << int(Qt::Key_Space) << "Command3" << "Command3";
    QTest::newRow("Paused, Space on Continue") << "1..3" << int(Qt::Key_Space) << "Command3" << "Command3";
}

void TestChairKeys::actsAsItsButton()
{
    QFETCH(QString, presses);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(QString, reference);

    RoomFixture byKey;
    byKey.startRoom();
    useRealViewer(byKey);
    byKey.run(presses);
    QWidget *focused = byKey.find(focus.toLatin1().constData());
    focused->setFocus(); // from the keyboard: a minute box keeps its value
    QCOMPARE(QApplication::focusWidget(), focused);
    const QString before = snapshot(byKey);
    QTest::keyClick(focused, Qt::Key(key));

    RoomFixture byButton;
    byButton.startRoom();
    useRealViewer(byButton);
    byButton.run(presses);
    pressReference(byButton, reference);

    QCOMPARE(snapshot(byKey), snapshot(byButton));
    if (reference.isEmpty())
        QCOMPARE(snapshot(byKey), before);
    else
        QVERIFY(snapshot(byKey) != before);
    killHelpViewers(byKey.form().helpFilePath());
    killHelpViewers(byButton.form().helpFilePath());
}

void TestChairKeys::escapeOnlyLeavesFullScreen()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    useRealViewer(f);
    f.run(QStringLiteral("1.."));
    const QString running = snapshot(f);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(snapshot(f), running);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    QVERIFY(form.isFullScreen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!form.isFullScreen());
    QCOMPARE(snapshot(f), running);
}

void TestChairKeys::aHeldKeyStepsOnce()
{
    RoomFixture f;
    f.startRoom();
    QWidget *target = QApplication::focusWidget();
    QTest::keyPress(target, Qt::Key_PageDown);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &repeat);
    }
    QTest::keyRelease(target, Qt::Key_PageDown);
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
}

QTEST_MAIN(TestChairKeys)
#include "tst_chairkeys.moc"
