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
    void cleanup();
    void actsAsItsButton_data();
    void actsAsItsButton();
    void escapeOnlyLeavesFullScreen();
    void aHeldKeyStepsOnce();

private:
    void useRealViewer(RoomFixture &f);

    QStringList m_helpFiles; // whose viewers this test may have started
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

// The help opens in the real program, started as the viewer.
void TestChairKeys::useRealViewer(RoomFixture &f)
{
    f.find<CommonDialog>("CommonDialog1")->setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    m_helpFiles.append(f.form().helpFilePath());
}

// Also after a failure half-way through a case.
void TestChairKeys::cleanup()
{
    for (const QString &helpFile : std::as_const(m_helpFiles))
        killHelpViewers(helpFile);
    m_helpFiles.clear();
}

void TestChairKeys::actsAsItsButton_data()
{
    QTest::addColumn<QString>("presses");  // from Ready to the state under test
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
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
                << QString::fromLatin1(s.presses) << int(k.key) << 0 << QStringLiteral("Command1")
                << QString::fromLatin1(ref);
            QTest::addRow("%s, %s, minute box focused: nothing", s.name, k.name)
                << QString::fromLatin1(s.presses) << int(k.key) << 0 << QStringLiteral("Text1") << QString();
        }
    }
    // Space on a focused button is Qt's own click of that button.
    QTest::newRow("Running, Space on Stop") << "1.." << int(Qt::Key_Space) << 0 << "Command3" << "Command3";
    QTest::newRow("Paused, Space on Continue") << "1..3" << int(Qt::Key_Space) << 0 << "Command3" << "Command3";
    // A key held with Ctrl, Alt or Shift is another key; the keypad's own
    // PageDown is the same key.
    QTest::newRow("Ready, PageDown from the keypad") << "" << int(Qt::Key_PageDown) << int(Qt::KeypadModifier)
                                                     << "Command1" << "Command1";
    struct Chord { const char *name; const char *presses; Qt::Key key; Qt::KeyboardModifiers modifiers; };
    const Chord chords[] = {
        {"Ready, Ctrl+PageDown", "", Qt::Key_PageDown, Qt::ControlModifier},
        {"Running, Alt+PageDown", "1..", Qt::Key_PageDown, Qt::AltModifier},
        {"Paused, Shift+PageUp", "1..3", Qt::Key_PageUp, Qt::ShiftModifier},
        {"Ready, Ctrl+F1", "", Qt::Key_F1, Qt::ControlModifier},
        {"Ready, Alt+F2", "", Qt::Key_F2, Qt::AltModifier},
        {"Ready, Shift+F11", "", Qt::Key_F11, Qt::ShiftModifier},
        {"Ready, Ctrl+Shift+F11", "", Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Chord &c : chords)
        QTest::addRow("%s: nothing", c.name)
            << QString::fromLatin1(c.presses) << int(c.key) << int(c.modifiers) << QStringLiteral("Command1") << QString();
}

void TestChairKeys::actsAsItsButton()
{
    QFETCH(QString, presses);
    QFETCH(int, key);
    QFETCH(int, modifiers);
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
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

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
