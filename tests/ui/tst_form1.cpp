#include "commondialog.h"
#include "fonts.h"
#include "formfixture.h"
#include "helpprobe.h"
#include "toolkit.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designOfTheWindow();
    void focusOrder();
    void enterPressesTheFocusedButton();
    void emptyBoxesStayInSight();
    void checkBoxCaptionsLookAsInTheDefaultFont();
    void startsReadyWithTheStartupValues();
    void everyPressInEveryState_data();
    void everyPressInEveryState();
    void runRingsAndSwitchesThroughAllPhases();
    void everyRunGoesOverWithTheTimeOverText();
    void stopContinueResetReplaysFromZero();
    void clockSourceShowsWhatTheWindowShows();
    void realTimerAdvancesOneSecondPerTick();
    void helpOpensBesideTheRunningClock();
    void helpThatCannotOpenIsNoticed();

private:
    QString face(FormFixture &f, const char *button);
    BgrColour clockColour(FormFixture &f);
};

void TestForm1::initTestCase()
{
    installFontSubstitutions();
}

QString TestForm1::face(FormFixture &f, const char *button)
{
    const BgrColour c = f.find<Button>(button)->faceColour();
    return c == ActiveColor ? QStringLiteral("active") : c == InactiveColor ? QStringLiteral("inactive") : QStringLiteral("?");
}

BgrColour TestForm1::clockColour(FormFixture &f)
{
    const QColor c = f.find<QLabel>("Label3")->palette().color(QPalette::WindowText);
    return BgrColour(c.red() | c.green() << 8 | c.blue() << 16);
}

void TestForm1::designOfTheWindow()
{
    FormFixture f;
    Form1 &form = f.start();
    QCOMPARE(form.windowTitle(), QStringLiteral("学会タイマー　Tavrin   ver. 1.3"));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));

    struct Place { const char *name; const char *parent; QRect rect; };
    const Place places[] = {
        {"Frame1", "Form1", {4, 9, 299, 72}},
        {"Text1", "Frame1", {13, 28, 50, 28}},
        {"Text2", "Frame1", {117, 28, 48, 28}},
        {"Text4", "Frame1", {219, 28, 48, 28}},
        {"Label1", "Frame1", {11, 6, 62, 17}},
        {"Label8", "Frame1", {274, 39, 17, 17}},
        {"Command1", "Form1", {315, 30, 73, 33}},
        {"Command3", "Form1", {395, 30, 73, 33}},
        {"Command2", "Form1", {478, 30, 37, 33}},
        {"Command4", "Form1", {527, 30, 73, 33}},
    };
    for (const Place &p : places) {
        QWidget *w = f.find(p.name);
        QCOMPARE(w->geometry(), p.rect);
        QCOMPARE(w->parentWidget()->objectName(), QString::fromLatin1(p.parent));
    }
    QCOMPARE(f.text("Label7"), QStringLiteral("合計"));
    QCOMPARE(f.text("Label12"), QStringLiteral("＝"));
    QCOMPARE(f.text("Command4"), QStringLiteral("終了"));
    QCOMPARE(f.text("Command2"), QStringLiteral("?"));
    QCOMPARE(f.text("Check1"), QStringLiteral("口演時間終了の１分前に予鈴"));
    QCOMPARE(f.text("Check2"), QStringLiteral("カウントダウンで表示"));

    // The design's faces are asked for by name and come out as their
    // stand-ins; the clock's is fixed pitch, so its width never changes as it
    // counts.
    QCOMPARE(QFontInfo(designFont(Face::PGothic, 12)).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(designFont(Face::Gothic, 12)).family(), QStringLiteral("IPAGothic"));
    QCOMPARE(QFontInfo(designFont(Face::Arial, 12)).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(f.find("Command1")->font().pointSizeF(), 14.25);
    QCOMPARE(QFontInfo(f.find("Command2")->font()).family(), QStringLiteral("Liberation Sans"));
    const QFontMetricsF clock(f.find("Label3")->font());
    for (const QChar c : QStringLiteral("123456789:"))
        QCOMPARE(clock.horizontalAdvance(c), clock.horizontalAdvance(QLatin1Char('0')));
    QCOMPARE(QFontInfo(f.find("Label3")->font()).family(), QStringLiteral("IPAGothic"));
    QCOMPARE(QFontInfo(f.find("Label1")->font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(face(f, "Command2"), QStringLiteral("active"));
    // The whole face is painted in the button's colour, not only the bevel.
    const QImage help = f.find("Command2")->grab().toImage();
    QCOMPARE(help.pixelColor(4, 4), toQColor(ActiveColor));
    QVERIFY(f.shown("Label3")); // placed and shown by the first layout
}

// The check boxes show the toolkit's default font, whatever face that is and
// whichever face it falls back to for Japanese: their captions as painted must
// be the captions drawn in that font. CTest runs this once more under other
// font sets (fontsets/), since a face that draws the same pixels here may
// draw others on a desktop whose default face is another.
void TestForm1::checkBoxCaptionsLookAsInTheDefaultFont()
{
    // Under another font set, first that it is the one in force.
    const QString face = qEnvironmentVariable("TAVRIN_DEFAULT_FACE");
    if (!face.isEmpty())
        QVERIFY2(QFontInfo(QApplication::font()).family().startsWith(face), qPrintable(QFontInfo(QApplication::font()).family()));
    FormFixture f;
    f.start();
    for (const char *name : {"Check1", "Check2"}) {
        auto *box = f.find<QCheckBox>(name);
        const QImage painted = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(painted.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter p(&expected);
        p.setPen(toQColor(Yellow));
        // In the default font, or, where the caption would not fit in it,
        // that face just small enough.
        const QFont font = QApplication::font(box);
        const int room = box->width() - 20;
        if (QFontMetrics(font).horizontalAdvance(box->text()) <= room) {
            QCOMPARE(box->font().pointSizeF(), font.pointSizeF());
        } else {
            QCOMPARE(box->font().family(), font.family());
            QVERIFY(box->font().pointSizeF() < font.pointSizeF());
            QVERIFY(QFontMetrics(box->font()).horizontalAdvance(box->text()) <= room);
        }
        p.setFont(box->font());
        // The caption stands 20 px right of the box's left edge, past the tick box.
        const QRect caption = expected.rect().adjusted(20, 0, 0, 0);
        p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->text());
        p.end();
        QCOMPARE(painted.copy(caption), expected.copy(caption));
    }
}

void TestForm1::focusOrder()
{
    FormFixture f;
    Form1 &form = f.start();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
    QStringList order;
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"Command3", "Text1", "Text2", "Text4", "Command4", "Command2",
                                 "Check1", "Check2", "Command1"}));
    QVERIFY(f.text("Text1") == QStringLiteral("8")); // keyboard focus does not empty a box
}

void TestForm1::enterPressesTheFocusedButton()
{
    FormFixture f;
    Form1 &form = f.start();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the start button has the focus
    QCOMPARE(f.text("Command1"), QStringLiteral("リセット"));
    QCOMPARE(int(f.state().sw), 1);
    f.find("Command3")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.text("Command3"), QStringLiteral("継続"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.text("Command3"), QStringLiteral("停止"));
    // Held down, Enter presses once: no Stop/Continue flicker.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    QCOMPARE(f.text("Command3"), QStringLiteral("継続"));
}

// On the black window an empty box shows its border and nothing else, at
// whatever size the window has; the border must stand out from the black.
void TestForm1::emptyBoxesStayInSight()
{
    for (const QSize size : {QSize(632, 407), QSize(1920, 1080)}) {
        FormFixture f;
        f.start(size.width(), size.height());
        f.click("Text1");
        f.click("Text2");
        for (const char *name : {"Text1", "Text2", "Text4"}) {
            if (QByteArray(name) == "Text4")
                f.find<QLineEdit>(name)->clear();
            const QImage box = f.find(name)->grab().toImage();
            const int mid = box.height() / 2;
            QVERIFY2(box.pixelColor(0, mid).lightness() > 100, name);
            QVERIFY2(box.pixelColor(box.width() - 1, mid).lightness() > 100, name);
            QVERIFY2(box.pixelColor(box.width() / 2, 0).lightness() > 100, name);
            QCOMPARE(box.pixelColor(box.width() / 2, mid), QColor(Qt::black));
        }
    }
}

void TestForm1::startsReadyWithTheStartupValues()
{
    FormFixture f;
    f.start();
    QCOMPARE(f.text("Text1"), QStringLiteral("8"));
    QCOMPARE(f.text("Text2"), QStringLiteral("2"));
    QCOMPARE(f.text("Text4"), QStringLiteral("10"));
    QVERIFY(f.find<QCheckBox>("Check1")->isChecked());
    QVERIFY(f.find<QCheckBox>("Check2")->isChecked());
    QCOMPARE(f.text("Label17"), QStringLiteral("口演時間"));
    QCOMPARE(f.text("Label9"), QStringLiteral("討論時間"));
    QCOMPARE(f.text("Label15"), QStringLiteral("時間超過"));
    QCOMPARE(f.banners(), QStringLiteral("T--"));
    QCOMPARE(face(f, "Command1"), QStringLiteral("active"));
    QCOMPARE(face(f, "Command3"), QStringLiteral("inactive"));
    QCOMPARE(face(f, "Command4"), QStringLiteral("active"));
    QCOMPARE(f.text("Label3"), QStringLiteral("08:00"));
    QCOMPARE(clockColour(f), Green);
    QCOMPARE(int(f.state().sw), 0);
    QCOMPARE(int(f.state().t), 0);
}

void TestForm1::everyPressInEveryState_data()
{
    QTest::addColumn<QString>("presses"); // run from Ready, then the press under test
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QString>("caption3");
    QTest::addColumn<QString>("faces");   // Command1 Command3 Command4
    QTest::addColumn<QString>("banners");
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("t");

    // "1": Command1, "3": Command3, "4": Command4, ".": one tick (t starts at 0)
    auto row = [](const char *name, const char *presses, const char *c1, const char *c3,
                  const char *faces, const char *banners, int sw, int t) {
        QTest::newRow(name) << QString::fromLatin1(presses) << QString::fromUtf8(c1)
                            << QString::fromUtf8(c3) << QString::fromLatin1(faces)
                            << QString::fromLatin1(banners) << sw << t;
    };
    row("Ready, Stop: nothing", "3", "開始", "停止", "AIA", "T--", 0, 0);
    row("Ready, Start", "1", "リセット", "停止", "IAI", "T--", 1, 0);
    row("Running, Start/Reset: nothing", "1...1", "リセット", "停止", "IAI", "T--", 1, 3);
    row("Running, Exit: nothing", "1...4", "リセット", "停止", "IAI", "T--", 1, 3);
    row("Running, Stop", "1...3", "リセット", "継続", "AAI", "---", 0, 3);
    row("Paused, ticks do nothing", "1...3...", "リセット", "継続", "AAI", "---", 0, 3);
    row("Paused, Exit: nothing", "1...34", "リセット", "継続", "AAI", "---", 0, 3);
    row("Paused, Continue", "1...33", "リセット", "停止", "IAI", "T--", 1, 3);
    row("Paused, Reset", "1...31", "開始", "停止", "AIA", "T--", 0, 0);
}

void TestForm1::everyPressInEveryState()
{
    QFETCH(QString, presses);
    QFETCH(QString, caption1);
    QFETCH(QString, caption3);
    QFETCH(QString, faces);
    QFETCH(QString, banners);
    QFETCH(int, sw);
    QFETCH(int, t);

    FormFixture f;
    f.start();
    for (const QChar p : presses) {
        if (p == QLatin1Char('.'))
            f.ticks(1);
        else
            f.click(p == QLatin1Char('1') ? "Command1" : p == QLatin1Char('3') ? "Command3" : "Command4");
    }
    QVERIFY(f.form().isVisible()); // Exit never acts outside Ready
    QCOMPARE(f.text("Command1"), caption1);
    QCOMPARE(f.text("Command3"), caption3);
    QString shownFaces;
    for (const char *b : {"Command1", "Command3", "Command4"})
        shownFaces += face(f, b) == QStringLiteral("active") ? 'A' : 'I';
    QCOMPARE(shownFaces, faces);
    QCOMPARE(f.banners(), banners);
    QCOMPARE(int(f.state().sw), sw);
    QCOMPARE(int(f.state().t), t);
}

// Elapsed mode with the start-up durations: each phase change lands on its
// second, with its colour and banner, and the time over is counted.
void TestForm1::runRingsAndSwitchesThroughAllPhases()
{
    FormFixture f;
    f.start();
    f.click("Check2"); // elapsed time
    f.click("Command1");
    f.ticks(480);
    QCOMPARE(f.text("Label3"), QStringLiteral("07:59"));
    QCOMPARE(clockColour(f), Green);
    f.ticks(1);
    QCOMPARE(f.text("Label3"), QStringLiteral("08:00"));
    QCOMPARE(clockColour(f), Yellow);
    QCOMPARE(f.banners(), QStringLiteral("-D-"));
    f.ticks(120);
    QCOMPARE(f.text("Label3"), QStringLiteral("10:00"));
    QCOMPARE(clockColour(f), Red);
    QCOMPARE(f.banners(), QStringLiteral("--O"));
    QCOMPARE(f.text("Label15"), QStringLiteral("時間超過"));
    f.ticks(60);
    QCOMPARE(f.text("Label15"), QStringLiteral(" 1分超過"));
    f.click("Label15"); // hidden while the minutes go on being counted
    f.ticks(60);
    QCOMPARE(f.banners(), QStringLiteral("---"));
    QCOMPARE(f.text("Label15"), QStringLiteral(" 2分超過"));
    f.click("Command3");
    f.click("Command3"); // Continue past the total end shows it again
    QCOMPARE(f.banners(), QStringLiteral("--O"));
}

// The time-over banner reads its own text from the first second over in
// every run, never the minutes over of the run before.
void TestForm1::everyRunGoesOverWithTheTimeOverText()
{
    FormFixture f;
    f.start();
    f.click("Command1");
    f.ticks(721); // two minutes over
    QCOMPARE(f.text("Label15"), QStringLiteral(" 2分超過"));
    f.click("Command3");
    f.click("Command1"); // Reset
    f.click("Command1"); // a second run
    f.ticks(601);
    QCOMPARE(f.banners(), QStringLiteral("--O"));
    QCOMPARE(f.text("Label15"), QStringLiteral("時間超過"));
    QCOMPARE(f.form().clockSource()->face().overCaption, QStringLiteral("時間超過"));
    f.ticks(60);
    QCOMPARE(f.text("Label15"), QStringLiteral(" 1分超過"));

    // A third run, paused and made shorter than the time it has run: the
    // banner Continue shows is the time-over text, not a minute counted in
    // the run before.
    f.click("Command3");
    f.click("Command1");
    f.click("Command1");
    f.ticks(101);
    f.click("Command3");
    f.typeInto("Text1", QStringLiteral("1"), true);
    f.typeInto("Text2", QStringLiteral("0"), true);
    f.click("Command3");
    QCOMPARE(f.banners(), QStringLiteral("--O"));
    QCOMPARE(f.text("Label15"), QStringLiteral("時間超過"));
}

void TestForm1::stopContinueResetReplaysFromZero()
{
    FormFixture f;
    f.start();
    f.click("Command1");
    f.ticks(480); // t is 480: the talk end is drawn by the next tick
    f.click("Command3");
    QCOMPARE(f.text("Label3"), QStringLiteral("00:01"));
    f.click("Command3");
    QCOMPARE(f.banners(), QStringLiteral("T--")); // equal to the talk end: still the talk
    f.ticks(1);
    QCOMPARE(f.text("Label3"), QStringLiteral("02:00"));
    QCOMPARE(f.banners(), QStringLiteral("-D-"));
    f.click("Command3");
    f.click("Command1");
    QCOMPARE(f.text("Label3"), QStringLiteral("08:00"));
    QCOMPARE(clockColour(f), Green);
    QCOMPARE(f.banners(), QStringLiteral("T--"));
    f.click("Command1");
    f.ticks(2);
    QCOMPARE(f.text("Label3"), QStringLiteral("07:59"));
}

// Every other view shows what the source publishes, so at each publication it
// must be exactly what the window's widgets show, and a tick is one update.
void TestForm1::clockSourceShowsWhatTheWindowShows()
{
    FormFixture f;
    f.start();
    ClockSource *source = f.form().clockSource();
    int updates = 0;
    QStringList mismatches;
    QObject::connect(source, &ClockSource::changed, [&](const ClockFace &face) {
        ++updates;
        const QString shown = f.text("Label3") + f.banners() + f.text("Label15") + f.text("Command1")
            + f.text("Command3") + QString::number(clockColour(f), 16);
        const QString published = face.text + QString(face.banners.talk ? 'T' : '-')
            + (face.banners.discussion ? 'D' : '-') + (face.banners.over ? 'O' : '-') + face.overCaption
            + face.caption1 + face.caption3 + QString::number(face.colour, 16);
        if (shown != published)
            mismatches << published + QStringLiteral(" / ") + shown;
    });
    QCOMPARE(source->face().text, QStringLiteral("08:00"));
    QCOMPARE(source->face().run, RunState::Ready);
    f.click("Command1");
    QCOMPARE(source->face().run, RunState::Running);
    updates = 0;
    f.ticks(661); // counts 0 to 660
    QCOMPARE(updates, 660); // the first tick draws count 0, which is on show already
    QCOMPARE(source->face().overCaption, QStringLiteral(" 1分超過"));
    f.click("Label15");
    QVERIFY(!source->face().banners.over);
    f.click("Command3");
    QCOMPARE(source->face().run, RunState::Paused);
    QCOMPARE(source->face().face1, ActiveColor);
    f.click("Command1");
    QCOMPARE(source->face().run, RunState::Ready);
    QCOMPARE(source->face().text, QStringLiteral("08:00"));
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
}

void TestForm1::realTimerAdvancesOneSecondPerTick()
{
    FormFixture f;
    f.start();
    f.click("Check2");
    f.click("Command1");
    // The first tick after Start draws 00:00, the next 00:01, one a second.
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label3"), QStringLiteral("00:01"), 2500);
    QElapsedTimer since;
    since.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label3"), QStringLiteral("00:02"), 1500);
    QVERIFY2(since.elapsed() > 800, "a tick came early");
    QCOMPARE(int(f.state().t), 3);
}

void TestForm1::helpOpensBesideTheRunningClock()
{
    FormFixture f;
    QVERIFY(QFile::copy(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"), f.dir() + "/Tavrin.HLP"));
    Form1 &form = f.start();
    const QString helpFile = QDir(f.dir()).absolutePath() + QDir::separator() + "Tavrin.HLP";
    const auto endViewers = qScopeGuard([&helpFile] { killHelpViewers(helpFile); }); // also on a failure
    QCOMPARE(form.helpFilePath(), helpFile);
    // The viewer is the real program, in a process of its own.
    form.findChild<CommonDialog *>(QStringLiteral("CommonDialog1"))->setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    f.click("Check2");
    f.click("Command1");
    f.click("Command2");
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label3"), QStringLiteral("00:01"), 2500); // not blocked
    QCOMPARE(settledHelpViewerCount(helpFile, 1), 1);
    f.click("Command2");
    QCOMPARE(settledHelpViewerCount(helpFile, 1), 1);
    QCOMPARE(face(f, "Command2"), QStringLiteral("active"));
}

void TestForm1::helpThatCannotOpenIsNoticed()
{
    FormFixture f;
    Form1 &form = f.start();
    form.findChild<CommonDialog *>(QStringLiteral("CommonDialog1"))->setViewerProgram(f.dir() + "/missing");
    f.click("Command1");
    QElapsedTimer pressed;
    pressed.start();
    f.click("Command2");
    QMessageBox *notice = nullptr;
    QTRY_VERIFY((notice = form.findChild<QMessageBox *>(QStringLiteral("HelpNotice"))));
    QVERIFY2(pressed.elapsed() < 1000, qPrintable(QString::number(pressed.elapsed())));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(notice->text().contains(QStringLiteral("ヘルプを開けませんでした")));
    const int t = f.state().t;
    QTRY_VERIFY_WITH_TIMEOUT(f.state().t > t, 1500); // the clock goes on
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
