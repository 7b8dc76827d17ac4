#include "commondialog.h"
#include "fonts.h"
#include "helpprobe.h"
#include "roomfixture.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <string_view>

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
    void aClickerStepsToTheNextTalkOnlyAfterReset();

private:
    void useRealViewer(RoomFixture &f);

    QStringList m_helpFiles; // whose viewers this test may have started
};

namespace {

// Three talks of a session.
const QByteArray Session = QStringLiteral("番号,題目,発表者,口演,討論\r\n"
                                          "1,最初,甲,8,2\r\n2,二番目,乙,12,3\r\n3,三番目,丙,25,5\r\n")
                               .toUtf8();

// Everything a key could change: the clock and its run state, the minute
// box, full screen, the speaker screen, the help and the current talk.
QString snapshot(RoomFixture &f, const ProgrammeRoom *programme)
{
    const ClockFace &face = f.form().clockSource()->face();
    const bool help = f.find<CommonDialog>("CommonDialog1")->viewerProcessId() != 0;
    return QStringLiteral("%1 %2 %3 %4 sw=%5 t=%6 box=%7 full=%8 speaker=%9 help=%10 talk=%11")
        .arg(face.text, face.caption1, face.caption3, f.banners())
        .arg(f.state().sw)
        .arg(f.state().t)
        .arg(f.text("Text1"))
        .arg(f.form().isFullScreen())
        .arg(f.room().speaker()->isOpen())
        .arg(help)
        .arg(programme ? programme->session()->current() : -2);
}

// The room as the row wants it: "" alone, "attached" with a programme
// room and nothing opened, "loaded" with the second of three talks current.
ProgrammeRoom *prepare(RoomFixture &f, const QString &programme)
{
    if (programme.isEmpty())
        return nullptr;
    ProgrammeRoom &room = f.attachProgramme();
    if (programme == QLatin1String("loaded")) {
        if (!room.open(f.writeFile(QStringLiteral("session.csv"), Session)) || !room.makeCurrent(1))
            qFatal("the programme did not open");
        f.find("Command1")->setFocus();
    }
    return &room;
}

// The button or menu entry a key stands for; empty for none; "insert": the
// key's letter typed into the focused box.
void pressReference(RoomFixture &f, const QString &reference, int key)
{
    if (reference == QLatin1String("Command1") || reference == QLatin1String("Command3")
        || reference == QLatin1String("Command2")) {
        f.click(reference.toLatin1().constData());
    } else if (reference == QLatin1String("insert")) {
        qobject_cast<QLineEdit *>(QApplication::focusWidget())->insert(QKeySequence(key).toString().toLower());
    } else if (!reference.isEmpty()) {
        emit f.room().menu()->menu()->aboutToShow(); // as the menu is opened
        f.action(reference.toLatin1().constData())->trigger();
    }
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
    QTest::addColumn<QString>("programme"); // see prepare()

    // Ready after a run: the current talk has been held.
    struct State { const char *name; const char *presses; int column; };
    const State states[] = {{"Ready", "", 0}, {"Running", "1..", 1}, {"Paused", "1..3", 2},
                            {"Ready after a run", "1..31", 3}};
    struct Key { const char *name; Qt::Key key; const char *reference[4]; const char *withProgramme[4]; };
    const Key keys[] = {
        {"PageDown", Qt::Key_PageDown, {"Command1", "Command3", "Command3", "Command1"}, {}},
        {"PageUp", Qt::Key_PageUp, {"", "", "Command1", ""}, {"", "", "Command1", "NextTalkAction"}},
        {"F1", Qt::Key_F1, {"Command2", "Command2", "Command2", "Command2"}, {}},
        {"F2", Qt::Key_F2, {"SpeakerScreenAction", "SpeakerScreenAction", "SpeakerScreenAction", "SpeakerScreenAction"}, {}},
        {"F11", Qt::Key_F11, {"FullScreenAction", "FullScreenAction", "FullScreenAction", "FullScreenAction"}, {}},
        // Talks change in Ready only; in a run these keys only bring a hint.
        {"N", Qt::Key_N, {"", "", "", ""}, {"NextTalkAction", "", "", "NextTalkAction"}},
        {"P", Qt::Key_P, {"", "", "", ""}, {"PreviousTalkAction", "", "", "PreviousTalkAction"}},
    };
    const char *const programmes[] = {"", "attached", "loaded"};
    for (const char *programme : programmes) {
        const bool loaded = programme == std::string_view("loaded");
        for (const State &s : states) {
            for (const Key &k : keys) {
                const char *ref = loaded && k.withProgramme[s.column] ? k.withProgramme[s.column]
                                                                       : k.reference[s.column];
                const bool letter = k.key == Qt::Key_N || k.key == Qt::Key_P;
                QTest::addRow("%s, %s, button focused, programme %s", s.name, k.name, programme)
                    << QString::fromLatin1(s.presses) << int(k.key) << 0 << QStringLiteral("Command1")
                    << QString::fromLatin1(ref) << QString::fromLatin1(programme);
                QTest::addRow("%s, %s, minute box focused: %s, programme %s", s.name, k.name,
                              letter ? "typed" : "nothing", programme)
                    << QString::fromLatin1(s.presses) << int(k.key) << 0 << QStringLiteral("Text1")
                    << (letter ? QStringLiteral("insert") : QString()) << QString::fromLatin1(programme);
            }
        }
    }
    // Space on a focused button is Qt's own click of that button.
    QTest::newRow("Running, Space on Stop") << "1.." << int(Qt::Key_Space) << 0 << "Command3" << "Command3" << "";
    QTest::newRow("Paused, Space on Continue") << "1..3" << int(Qt::Key_Space) << 0 << "Command3" << "Command3" << "";
    // A key held with Ctrl, Alt or Shift is another key; the keypad's own
    // PageDown is the same key.
    QTest::newRow("Ready, PageDown from the keypad") << "" << int(Qt::Key_PageDown) << int(Qt::KeypadModifier)
                                                     << "Command1" << "Command1" << "";
    struct Chord { const char *name; const char *presses; Qt::Key key; Qt::KeyboardModifiers modifiers; };
    const Chord chords[] = {
        {"Ready, Ctrl+PageDown", "", Qt::Key_PageDown, Qt::ControlModifier},
        {"Running, Alt+PageDown", "1..", Qt::Key_PageDown, Qt::AltModifier},
        {"Paused, Shift+PageUp", "1..3", Qt::Key_PageUp, Qt::ShiftModifier},
        {"Ready, Ctrl+F1", "", Qt::Key_F1, Qt::ControlModifier},
        {"Ready, Alt+F2", "", Qt::Key_F2, Qt::AltModifier},
        {"Ready, Shift+F11", "", Qt::Key_F11, Qt::ShiftModifier},
        {"Ready, Ctrl+Shift+F11", "", Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ready, Ctrl+N", "", Qt::Key_N, Qt::ControlModifier},
        {"Ready, Shift+P", "", Qt::Key_P, Qt::ShiftModifier},
        {"Ready after a run, Alt+PageUp", "1..31", Qt::Key_PageUp, Qt::AltModifier},
    };
    for (const Chord &c : chords) {
        for (const char *programme : {"", "loaded"})
            QTest::addRow("%s: nothing, programme %s", c.name, programme)
                << QString::fromLatin1(c.presses) << int(c.key) << int(c.modifiers) << QStringLiteral("Command1")
                << QString() << QString::fromLatin1(programme);
    }
    // The arrow keys move the focus between the controls as they always did.
    for (const char *programme : {"", "loaded"}) {
        QTest::addRow("Ready, Right moves the focus, programme %s", programme)
            << "" << int(Qt::Key_Right) << 0 << "Command1" << "focus:Command3" << programme;
        QTest::addRow("Ready, Left moves the focus back, programme %s", programme)
            << "" << int(Qt::Key_Left) << 0 << "Command3" << "focus:Command1" << programme;
    }
}

void TestChairKeys::actsAsItsButton()
{
    QFETCH(QString, presses);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, reference);
    QFETCH(QString, programme);

    RoomFixture byKey;
    byKey.startRoom();
    useRealViewer(byKey);
    const ProgrammeRoom *keyProgramme = prepare(byKey, programme);
    byKey.run(presses);
    QWidget *focused = byKey.find(focus.toLatin1().constData());
    focused->setFocus(); // from the keyboard: a minute box keeps its value
    QCOMPARE(QApplication::focusWidget(), focused);
    const QString before = snapshot(byKey, keyProgramme);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (reference.startsWith(QLatin1String("focus:"))) {
        QCOMPARE(QApplication::focusWidget(), byKey.find(reference.mid(6).toLatin1().constData()));
        QCOMPARE(snapshot(byKey, keyProgramme), before);
        return;
    }
    RoomFixture byButton;
    byButton.startRoom();
    useRealViewer(byButton);
    const ProgrammeRoom *buttonProgramme = prepare(byButton, programme);
    byButton.run(presses);
    byButton.find(focus.toLatin1().constData())->setFocus();
    pressReference(byButton, reference, key);

    QCOMPARE(snapshot(byKey, keyProgramme), snapshot(byButton, buttonProgramme));
    if (reference.isEmpty())
        QCOMPARE(snapshot(byKey, keyProgramme), before);
    else
        QVERIFY(snapshot(byKey, keyProgramme) != before);
}

void TestChairKeys::escapeOnlyLeavesFullScreen()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    useRealViewer(f);
    f.run(QStringLiteral("1.."));
    const QString running = snapshot(f, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(snapshot(f, nullptr), running);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    QVERIFY(form.isFullScreen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!form.isFullScreen());
    QCOMPARE(snapshot(f, nullptr), running);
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

// A clicker's "previous" pressed over and over: Reset, then the next talk,
// then nothing; in a run it never leaves the talk, nor does N.
void TestChairKeys::aClickerStepsToTheNextTalkOnlyAfterReset()
{
    RoomFixture f;
    f.startRoom();
    ProgrammeRoom *programme = prepare(f, QStringLiteral("loaded"));
    QSignalSpy hints(programme, &ProgrammeRoom::hint);
    const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    const auto where = [&] {
        return QStringLiteral("%1 talk %2 box %3")
            .arg(f.form().clockSource()->face().caption1)
            .arg(programme->session()->current())
            .arg(f.text("Text1"));
    };
    key(Qt::Key_PageUp); // not yet held: nothing
    QCOMPARE(where(), QStringLiteral("開始 talk 1 box 12"));
    key(Qt::Key_PageDown); // Start
    f.ticks(2);
    key(Qt::Key_PageUp);
    key(Qt::Key_N);
    key(Qt::Key_P);
    QCOMPARE(where(), QStringLiteral("リセット talk 1 box 12"));
    QCOMPARE(f.form().clockSource()->face().run, RunState::Running);
    QCOMPARE(hints.count(), 2); // N and P told why
    key(Qt::Key_PageDown); // Stop
    key(Qt::Key_PageUp);   // Reset
    QCOMPARE(where(), QStringLiteral("開始 talk 1 box 12"));
    key(Qt::Key_PageUp); // the next talk
    QCOMPARE(where(), QStringLiteral("開始 talk 2 box 25"));
    key(Qt::Key_PageUp); // not held: nothing
    QCOMPARE(where(), QStringLiteral("開始 talk 2 box 25"));
}

QTEST_MAIN(TestChairKeys)
#include "tst_chairkeys.moc"
