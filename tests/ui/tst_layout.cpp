#include "fonts.h"
#include "formfixture.h"
#include "manualclock.h"

#include <QFontMetricsF>

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void workedExample();
    void followsEverySize_data();
    void followsEverySize();
    void pressesLayOutAgain();
    void longClockTextsStayInside_data();
    void longClockTextsStayInside();
    void shownMaximisedIsLaidOutAtTheSizeItGets_data();
    void shownMaximisedIsLaidOutAtTheSizeItGets();
};

namespace {

void checkLayout(FormFixture &f, int W, int H)
{
    QWidget *clock = f.find("Label3");
    QVERIFY(clock->isVisible());
    QCOMPARE(clock->font().pointSizeF(), W / 4.0);
    QCOMPARE(clock->y(), qRound(H / 6.0));
    QVERIFY(qAbs(clock->x() - (W - clock->x() - clock->width())) <= 1); // equal margins
    const int bottom = clock->y() + clock->height();
    const double bannerPoints = double(float(H - bottom) / 3.0f);
    for (const char *name : {"Label17", "Label9", "Label15"}) {
        QWidget *banner = f.find(name);
        QCOMPARE(banner->y(), bottom);
        QCOMPARE(banner->font().pointSizeF(), bannerPoints);
        QVERIFY(qAbs(banner->x() - (W - banner->x() - banner->width())) <= 1);
    }
    QCOMPARE(f.find("Check1")->y(), H - 70);
    QCOMPARE(f.find("Check2")->y(), H - 40);
    QCOMPARE(f.find("Check1")->x(), 16);
    QCOMPARE(f.find("Command1")->geometry(), QRect(315, 30, 73, 33)); // the top strip stays
}

} // namespace

void TestLayout::workedExample()
{
    FormFixture f;
    f.start(1024, 738);
    QWidget *clock = f.find("Label3");
    QCOMPARE(clock->font().pointSizeF(), 256.0); // W / 4 taken as points, not converted
    QCOMPARE(clock->y(), 123);
    QCOMPARE(f.find("Check1")->y(), 668);
    QCOMPARE(f.find("Check2")->y(), 698);
    // The banner's size follows what the clock label really measures.
    QCOMPARE(f.find("Label17")->y(), clock->y() + clock->height());
    checkLayout(f, 1024, 738);
}

void TestLayout::followsEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(632, 407);
    QTest::newRow("full HD") << QSize(1920, 1080);
    QTest::newRow("4K") << QSize(3840, 2160);
}

void TestLayout::followsEverySize()
{
    QFETCH(QSize, size);
    FormFixture f;
    f.start(800, 600);
    f.form().resize(size);
    checkLayout(f, size.width(), size.height());
}

void TestLayout::pressesLayOutAgain()
{
    FormFixture f;
    f.start();
    // A tiny window, then an enormous one: nothing stops, and the next
    // ordinary size restores everything.
    for (const QSize s : {QSize(1, 1), QSize(0, 0), QSize(120, 20), QSize(16000, 12000)})
        f.form().resize(s);
    f.form().resize(1024, 738);
    checkLayout(f, 1024, 738);

    // Past the total end the time-over banner's caption grows without a
    // layout; Stop centres it again.
    f.click("Command1");
    f.ticks(661);
    QWidget *over = f.find("Label15");
    const int before = over->x();
    f.click("Command3");
    QVERIFY(over->x() != before);
    checkLayout(f, 1024, 738);
}

void TestLayout::longClockTextsStayInside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<bool>("countdown");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    for (const QSize size : {QSize(632, 407), QSize(1920, 1080)}) {
        const auto row = [size](const char *name, int time1, int time2, bool countdown, int count,
                                const char *text) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), name)
                << size << time1 << time2 << countdown << count << QString::fromUtf8(text);
        };
        row("the longest talk at Start", 546, 0, true, 0, "546:00");
        row("elapsed at the largest count", 546, 0, false, MaxCount, "546:07");
        row("over at the largest count", 1, 0, true, MaxCount, "545:07");
        row("a negative total over at the largest count", 0, -546, true, MaxCount, "1092:07");
        row("back to two digits", 120, 0, true, 1201, "99:59");
    }
}

// A clock of more than five characters is drawn smaller, so that it stays
// inside the window with the banners under it; back at five characters it
// is laid out as ever.
void TestLayout::longClockTextsStayInside()
{
    QFETCH(QSize, size);
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(bool, countdown);
    QFETCH(int, count);
    QFETCH(QString, text);

    ManualClock clock;
    FormFixture f;
    f.start(clock);
    f.form().resize(size);
    f.typeInto("Text1", QString::number(time1), true);
    f.typeInto("Text2", QString::number(time2), true);
    if (!countdown)
        f.click("Check2");
    // Start, then the first tick, then one late enough to draw the count.
    f.click("Command1");
    clock.advanceMs(400);
    f.ticks(1);
    if (count > 0) {
        clock.advanceMs(qint64(count) * 1000);
        f.ticks(1);
    }
    QCOMPARE(f.text("Label3"), text);

    const int W = size.width();
    const int H = size.height();
    if (text.size() == 5) {
        checkLayout(f, W, H);
        return;
    }
    QWidget *label = f.find("Label3");
    QVERIFY(label->font().pointSizeF() < W / 4.0);
    QVERIFY(QRect(0, 0, W, H).contains(label->geometry()));
    QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(text) <= label->width());
    QCOMPARE(label->y(), qRound(H / 6.0));
    QVERIFY(qAbs(label->x() - (W - label->x() - label->width())) <= 1);
    const int bottom = label->y() + label->height();
    for (const char *name : {"Label17", "Label9", "Label15"}) {
        QWidget *banner = f.find(name);
        QCOMPARE(banner->y(), bottom);
        QVERIFY(banner->x() >= 0 && banner->x() + banner->width() <= W);
    }
}

// The first layout of a window shown maximised or full screen waits for the
// size the window system gives it; it must still come when that size is the
// one the window had already.
void TestLayout::shownMaximisedIsLaidOutAtTheSizeItGets_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("alreadyThatSize");
    QTest::newRow("maximised from the design size") << false << false;
    QTest::newRow("maximised, already the screen's size") << false << true;
    QTest::newRow("full screen from the design size") << true << false;
    QTest::newRow("full screen, already the screen's size") << true << true;
}

void TestLayout::shownMaximisedIsLaidOutAtTheSizeItGets()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, alreadyThatSize);
    const auto showIt = [fullScreen](QWidget *w) {
        if (fullScreen)
            w->showFullScreen();
        else
            w->showMaximized();
        return QTest::qWaitForWindowExposed(w);
    };
    QWidget probe;
    QVERIFY(showIt(&probe));
    const QSize given = probe.size();
    probe.hide();

    FormFixture f;
    auto form = std::make_unique<Form1>();
    if (alreadyThatSize)
        form->resize(given);
    QVERIFY(showIt(form.get()));
    QTRY_VERIFY(form->findChild<QWidget *>(QStringLiteral("Label3"))->isVisible());
    QCOMPARE(form->size(), given);
    f.adopt(std::move(form));
    checkLayout(f, given.width(), given.height());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
