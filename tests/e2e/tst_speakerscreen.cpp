// The speaker screen on a real X server with two monitors, run by
// with-xorg.sh: DUMMY0 (1920x1080 at 0,0), where the main window is, and
// "Right" (1280x800 at 1920,0), which xrandr unplugs and plugs back.

#include "fonts.h"
#include "programmeroom.h"
#include "roomfixture.h"
#include "session.h"
#include "speakermessage.h"
#include "speakercontrol.h"
#include "speakerscreen.h"
#include "toolkit.h"

#include <QApplication>
#include <QMenu>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

class TestSpeakerScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void opensFullScreenOnTheOtherScreenWithoutTheFocus();
    void showsTheMainClockOnEveryTickOfARun();
    void followsAMonitorUnpluggedAndPluggedBack_data();
    void followsAMonitorUnpluggedAndPluggedBack();
    void goesToTheChosenScreenAndMovesWhenItGoes();
    void followsAChangeOfItsScreensSize();
    void withOneScreenItIsAnOrdinaryWindow();
    void namesTheTalkAndShowsTheMessageBesideTheClock();
};

namespace {

const QRect RightGeometry(1920, 0, 1280, 800);

bool xrandr(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xrandr"), args) == 0;
}

bool plug(const char *name, const char *geometry)
{
    return xrandr({QStringLiteral("--setmonitor"), QString::fromLatin1(name), QString::fromLatin1(geometry),
                   QStringLiteral("none")});
}

bool unplug(const char *name)
{
    return xrandr({QStringLiteral("--delmonitor"), QString::fromLatin1(name)});
}

bool connected(const char *name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](QScreen *s) { return s->name() == QLatin1String(name); });
}

BgrColour colourOf(const QWidget *label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return BgrColour(c.red() | c.green() << 8 | c.blue() << 16);
}

// What a window shows of the clock: text, colour, and each banner with its
// caption when shown.
QString shownClock(QWidget *window)
{
    const auto *clock = window->findChild<QLabel *>(QStringLiteral("Label3"));
    QString s = clock->text() + QLatin1Char(' ') + QString::number(colourOf(clock), 16);
    for (const char *name : {"Label17", "Label9", "Label15"}) {
        const auto *b = window->findChild<QLabel *>(QString::fromLatin1(name));
        s += QLatin1Char(' ') + (b->isHidden() ? QStringLiteral("-") : b->text());
    }
    return s;
}

// The share of the clock's pixels, as the X server holds them, in the colour.
double shareOfColour(QWidget *window, BgrColour colour)
{
    const QWidget *clock = window->findChild<QWidget *>(QStringLiteral("Label3"));
    const QRect r = clock->geometry();
    const QImage shot = window->screen()->grabWindow(window->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
    int lit = 0;
    int ofColour = 0;
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            if (c.value() < 64)
                continue;
            ++lit;
            ofColour += c == toQColor(colour);
        }
    }
    return lit == 0 ? 0.0 : double(ofColour) / lit;
}

// The share of a widget's pixels, as the X server holds them, that are white.
double shareOfWhite(QWidget *window, const QRect &r)
{
    const QImage shot = window->screen()->grabWindow(window->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
    int white = 0;
    int all = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            ++all;
            white += shot.pixelColor(x, y) == Qt::white;
        }
    }
    return all == 0 ? 0.0 : double(white) / all;
}

void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

} // namespace

void TestSpeakerScreen::initTestCase()
{
    installFontSubstitutions();
    QVERIFY2(connected("Right"), "with-xorg.sh plugs in the monitor Right");
}

void TestSpeakerScreen::cleanup()
{
    // Whatever a failed test left behind: the two monitors of the start.
    if (connected("Below"))
        unplug("Below");
    xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"), QStringLiteral("1920x1080")});
    xrandr({QStringLiteral("--fb"), QStringLiteral("3200x1080")});
    if (!connected("Right"))
        plug("Right", "1280/338x800/211+1920+0");
    QTRY_VERIFY(connected("Right"));
}

void TestSpeakerScreen::opensFullScreenOnTheOtherScreenWithoutTheFocus()
{
    RoomFixture r;
    Form1 &form = r.startRoom();
    QCOMPARE(form.screen()->name(), QStringLiteral("DUMMY0"));
    key(Qt::Key_F2);
    QVERIFY(r.room().speaker()->isOpen());
    SpeakerScreen *view = r.room().speaker()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->screen()->name(), QStringLiteral("Right"));
    QTRY_COMPARE(view->geometry(), RightGeometry);
    QVERIFY(view->isFullScreen());
    QVERIFY(view->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(view->findChildren<QAbstractButton *>().isEmpty());
    QTest::qWait(200);
    QCOMPARE(QApplication::activeWindow(), &form);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));

    // The main window's layout, applied to the speaker screen's own size.
    QWidget *clock = view->findChild<QWidget *>(QStringLiteral("Label3"));
    QCOMPARE(clock->font().pointSizeF(), 1280 / 4.0);
    QCOMPARE(clock->y(), qRound(800 / 6.0));
    QVERIFY(qAbs(clock->x() - (1280 - clock->x() - clock->width())) <= 1);
    const int bottom = clock->y() + clock->height();
    QWidget *talk = view->findChild<QWidget *>(QStringLiteral("Label17"));
    QVERIFY(talk->isVisible());
    QCOMPARE(talk->y(), bottom);
    QCOMPARE(talk->font().pointSizeF(), double(float(800 - bottom) / 3.0f));
    QVERIFY(qAbs(talk->x() - (1280 - talk->x() - talk->width())) <= 1);
    QTRY_VERIFY(shareOfColour(view, Green) > 0.9);

    key(Qt::Key_F2);
    QVERIFY(!r.room().speaker()->isOpen());
    QVERIFY(!view->isVisible());
}

void TestSpeakerScreen::showsTheMainClockOnEveryTickOfARun()
{
    RoomFixture r;
    Form1 &form = r.startRoom();
    r.typeInto("Text1", QStringLiteral("1"), false);
    r.typeInto("Text2", QStringLiteral("1"), true);
    QCOMPARE(r.text("Text4"), QStringLiteral("2"));
    r.room().speaker()->setOpen(true);
    SpeakerScreen *view = r.room().speaker()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    r.click("Command1");

    QStringList behind;
    QVector<BgrColour> phases;
    for (int count = 0; count <= 185; ++count) {
        form.Timer1_Timer();
        // Compared before any event is handled: the same tick, not the next.
        if (shownClock(view) != shownClock(&form))
            behind << QStringLiteral("%1: %2 / %3").arg(count).arg(shownClock(view), shownClock(&form));
        const BgrColour colour = colourOf(view->findChild<QWidget *>(QStringLiteral("Label3")));
        if (phases.isEmpty() || phases.last() != colour) {
            phases << colour;
            QTRY_VERIFY2(shareOfColour(view, colour) > 0.9, qPrintable(QString::number(count)));
        }
    }
    QVERIFY2(behind.isEmpty(), qPrintable(behind.join(QLatin1Char('\n'))));
    QCOMPARE(phases, QVector<BgrColour>({Green, Yellow, Red}));
    QVERIFY(shownClock(view).endsWith(QStringLiteral(" 1分超過")));
}

void TestSpeakerScreen::followsAMonitorUnpluggedAndPluggedBack_data()
{
    QTest::addColumn<bool>("always");
    QTest::addColumn<QByteArray>("plugged"); // plugged in where Right was
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("comes back only when asked") << false << QByteArray("Right") << false;
    QTest::newRow("always on Right: comes back by itself") << true << QByteArray("Right") << true;
    QTest::newRow("always on Right: another monitor there is not Right") << true << QByteArray("Below") << false;
}

void TestSpeakerScreen::followsAMonitorUnpluggedAndPluggedBack()
{
    QFETCH(bool, always);
    QFETCH(QByteArray, plugged);
    QFETCH(bool, comesBack);
    RoomFixture r;
    Form1 &form = r.startRoom();
    if (always) {
        r.room().speaker()->chooseScreen(QStringLiteral("Right"));
        r.room().speaker()->setAlways(true);
    }
    r.room().speaker()->setOpen(true);
    QVERIFY(QTest::qWaitForWindowExposed(r.room().speaker()->view()));

    // The main clock runs on its own timer meanwhile; every second counts.
    // (Its first tick draws the count 0 that Start left on show.)
    r.click("Command1");
    QVector<int> counts;
    QVector<qint64> times;
    QElapsedTimer clock;
    clock.start();
    connect(form.clockSource(), &ClockSource::changed, this, [&] {
        counts << form.state().t;
        times << clock.elapsed();
    });

    QVERIFY(unplug("Right"));
    QTRY_VERIFY(!connected("Right"));
    QTRY_VERIFY(!r.room().speaker()->isOpen());
    QVERIFY(form.isVisible());
    QCOMPARE(form.screen()->name(), QStringLiteral("DUMMY0"));

    QVERIFY(plug(plugged.constData(), "1280/338x800/211+1920+0"));
    QTRY_VERIFY(connected(plugged.constData()));
    if (comesBack) {
        QTRY_VERIFY(r.room().speaker()->isOpen());
        QTRY_COMPARE(r.room().speaker()->view()->geometry(), RightGeometry);
        QCOMPARE(r.room().speaker()->view()->screen()->name(), QStringLiteral("Right"));
    } else {
        QTest::qWait(1000);
        QVERIFY(!r.room().speaker()->isOpen());
    }
    QTRY_VERIFY_WITH_TIMEOUT(counts.size() >= 5, 7000);
    for (int i = 1; i < counts.size(); ++i) {
        QCOMPARE(counts[i], counts[i - 1] + 1);
        // A frozen second shows as a period of two; a busy machine may be a little late.
        QVERIFY2(qAbs(times[i] - times[i - 1] - 1000) < 400, qPrintable(QString::number(times[i] - times[i - 1])));
    }
}

void TestSpeakerScreen::goesToTheChosenScreenAndMovesWhenItGoes()
{
    QVERIFY(xrandr({QStringLiteral("--fb"), QStringLiteral("3200x1880")}));
    QVERIFY(plug("Below", "1280/338x800/211+1920+1080"));
    QTRY_VERIFY(connected("Below"));
    RoomFixture r;
    r.startRoom();
    r.room().speaker()->setOpen(true);
    QVERIFY(QTest::qWaitForWindowExposed(r.room().speaker()->view()));
    QCOMPARE(r.room().speaker()->view()->screen()->name(), QStringLiteral("Right"));

    // Chosen in the context menu, which lists the screens as it opens.
    QMenu *screens = r.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("SpeakerScreenMenu"));
    emit r.room().menu()->menu()->aboutToShow();
    const QList<QAction *> entries = screens->actions();
    const auto below = std::find_if(entries.begin(), entries.end(),
                                    [](QAction *a) { return a->text().startsWith(QLatin1String("Below")); });
    QVERIFY(below != entries.end());
    (*below)->trigger();
    QTRY_COMPARE(r.room().speaker()->view()->geometry(), QRect(1920, 1080, 1280, 800));
    QCOMPARE(r.room().speaker()->view()->screen()->name(), QStringLiteral("Below"));
    QCOMPARE(OptionsFile(r.dir()).load().options.speakerScreen, QStringLiteral("Below"));

    QVERIFY(unplug("Below"));
    QTRY_VERIFY(!connected("Below"));
    QVERIFY(r.room().speaker()->isOpen());
    QTRY_COMPARE(r.room().speaker()->view()->geometry(), RightGeometry);

    QVERIFY(unplug("Right"));
    QTRY_VERIFY(!r.room().speaker()->isOpen());
    QVERIFY(xrandr({QStringLiteral("--fb"), QStringLiteral("3200x1080")}));
}

// A monitor whose resolution changes under the view: the view fills it again,
// laid out for its new size. Qt reports the new size of a real output, but
// keeps the old one for a monitor that xrandr --setmonitor redefines, so the
// view goes to DUMMY0 here, with the main window moved to Right.
void TestSpeakerScreen::followsAChangeOfItsScreensSize()
{
    RoomFixture r;
    Form1 &form = r.startRoom();
    form.move(RightGeometry.topLeft() + QPoint(20, 20));
    QTRY_COMPARE(form.screen()->name(), QStringLiteral("Right"));
    r.room().speaker()->setOpen(true);
    SpeakerScreen *view = r.room().speaker()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_COMPARE(view->geometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(view->screen()->name(), QStringLiteral("DUMMY0"));

    QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"), QStringLiteral("1280x1024")}));
    QTRY_COMPARE(view->screen()->geometry(), QRect(0, 0, 1280, 1024));
    QTRY_COMPARE(view->geometry(), QRect(0, 0, 1280, 1024));
    QVERIFY(view->isFullScreen());
    QTRY_COMPARE(view->findChild<QWidget *>(QStringLiteral("Label3"))->font().pointSizeF(), 1280 / 4.0);
    QVERIFY(r.room().speaker()->isOpen());
}

void TestSpeakerScreen::withOneScreenItIsAnOrdinaryWindow()
{
    QVERIFY(unplug("Right"));
    QTRY_VERIFY(!connected("Right"));
    RoomFixture r;
    Form1 &form = r.startRoom();
    key(Qt::Key_F2);
    SpeakerScreen *view = r.room().speaker()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(!view->isFullScreen());
    QVERIFY(!(view->windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(QApplication::activeWindow(), &form);
    // A window of the main window, so that a click on the clock does not bury it.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(view->winId()),
                                          QStringLiteral("WM_TRANSIENT_FOR")});
    QVERIFY(xprop.waitForFinished(5000));
    const QString transient = QString::fromLatin1(xprop.readAllStandardOutput()).section(QLatin1Char('#'), 1).trimmed();
    QCOMPARE(transient.toULongLong(nullptr, 16), quint64(form.winId()));
    view->resize(800, 450);
    QTRY_COMPARE(view->findChild<QWidget *>(QStringLiteral("Label3"))->font().pointSizeF(), 200.0);

    // Plugging a monitor in does not move a window the user placed.
    QVERIFY(plug("Right", "1280/338x800/211+1920+0"));
    QTRY_VERIFY(connected("Right"));
    QTest::qWait(300);
    QVERIFY(!view->isFullScreen());
    QVERIFY(r.room().speaker()->isOpen());
}

// On the projector: the talk's line above the clock and the message's band
// under the banners, both on the X server's screen, the clock's digits as
// before; a message chosen in the menu while the clock runs.
void TestSpeakerScreen::namesTheTalkAndShowsTheMessageBesideTheClock()
{
    RoomFixture r;
    r.startRoom();
    ProgrammeRoom &programme = r.attachProgramme();
    Programme p;
    Talk t;
    t.code = QStringLiteral("B-2-03");
    t.speakers = QStringList{QStringLiteral("山田 太郎")};
    t.title = QStringLiteral("題目");
    t.talkMinutes = 12;
    t.discussionMinutes = 3;
    p.talks << t;
    programme.session()->load(p, QString());
    key(Qt::Key_F2);
    SpeakerScreen *view = r.room().speaker()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_COMPARE(view->geometry(), RightGeometry);
    auto *line = view->findChild<QLabel *>(QStringLiteral("SpeakerTalk"));
    auto *band = view->findChild<QLabel *>(QStringLiteral("SpeakerMessageBand"));
    QWidget *clock = view->findChild<QWidget *>(QStringLiteral("Label3"));
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("B-2-03　山田 太郎"));
    QVERIFY(line->geometry().bottom() < clock->y());
    QVERIFY(band->isHidden());

    r.click("Command1");
    r.ticks(5);
    QMenu *messages = r.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("SpeakerMessageMenu"));
    messages->actions().at(1)->trigger(); // まとめてください
    QVERIFY(band->isVisible());
    QCOMPARE(band->text(), QStringLiteral("まとめてください"));
    for (const char *name : {"Label3", "Label17", "Label9", "Label15"})
        QVERIFY2(!band->geometry().intersects(view->findChild<QWidget *>(QString::fromLatin1(name))->geometry()), name);
    QVERIFY(view->rect().contains(band->geometry()));
    // It flashes: inverted on the screen at some moment of its first second
    // and a half; after that white, and it stays.
    QElapsedTimer flashing;
    flashing.start();
    bool sawInverted = false;
    while (flashing.elapsed() < 2 * SpeakerScreen::FlashCount * SpeakerScreen::FlashHalfPeriodMs + 100) {
        // White words on black; the black before the band is first drawn
        // has no white at all.
        const double white = shareOfWhite(view, band->geometry());
        sawInverted |= white > 0.01 && white < 0.4;
        QTest::qWait(50);
    }
    QVERIFY(sawInverted);
    QTRY_VERIFY(shareOfWhite(view, band->geometry()) > 0.6);
    QTest::qWait(500);
    QVERIFY(shareOfWhite(view, band->geometry()) > 0.6);
    r.ticks(2);
    QTRY_VERIFY(shareOfColour(view, Green) > 0.9);
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("Label3"))->text(), r.text("Label3"));

    r.action("SpeakerMessageClearAction")->trigger();
    QVERIFY(band->isHidden());
    QTRY_VERIFY(shareOfWhite(view, band->geometry()) < 0.01);
}

QTEST_MAIN(TestSpeakerScreen)
#include "tst_speakerscreen.moc"
