#include "fonts.h"
#include "formfixture.h"
#include "speakermessage.h"
#include "speakerscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

class TestSpeakerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void looksLikeTheWindowsClock();
    void theMessageFlashesThenStays();
    void linesKeepClearOfTheClock_data();
    void linesKeepClearOfTheClock();
};

namespace {

// The share of places where the two windows' clocks differ, painted at the
// same size and compared four pixels by four, so that a glyph drawn a part of
// a pixel apart counts for nothing and a wrong or misplaced one for much.
double difference(QWidget *a, QWidget *b)
{
    const auto shot = [](QWidget *window) {
        QWidget *clock = window->findChild<QWidget *>(QStringLiteral("Label3"));
        const QRect r = clock->geometry();
        // What the window holds on screen, after only the changed digits
        // were painted again.
        const QImage full = window->screen()->grabWindow(window->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
        return full.scaled(full.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage x = shot(a);
    const QImage y = shot(b);
    if (x.size() != y.size())
        return 1.0;
    int differ = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QColor p = x.pixelColor(col, row);
            const QColor q = y.pixelColor(col, row);
            differ += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 64;
        }
    }
    return double(differ) / (x.width() * x.height());
}

QLabel *child(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
    if (!l)
        qFatal("no label %s", name);
    return l;
}

bool inverted(const QLabel *band)
{
    return band->palette().color(QPalette::Window) == Qt::black;
}

// Counts the band's changes between its two colourings.
struct FlashCounter : QObject
{
    QLabel *band;
    bool last;
    int inversions = 0;
    explicit FlashCounter(QLabel *b) : band(b), last(inverted(b)) { b->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::PaletteChange && inverted(band) != last) {
            last = !last;
            inversions += last;
        }
        return false;
    }
};

} // namespace

void TestSpeakerView::looksLikeTheWindowsClock()
{
    FormFixture f;
    Form1 &form = f.start(1280, 800);
    SpeakerScreen view(form.clockSource());
    view.showAsWindow();
    view.resize(form.size());
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.size(), form.size());
    QCOMPARE(view.findChild<QWidget *>(QStringLiteral("Label3"))->geometry(),
             f.find("Label3")->geometry());
    // A talk of a minute and a minute of discussion: every colour of the
    // clock, and after Reset the talk's green again.
    f.typeInto("Text1", QStringLiteral("1"), false);
    f.typeInto("Text2", QStringLiteral("1"), true);
    f.click("Check2"); // elapsed time: every digit in turn
    const auto compare = [&] {
        QCoreApplication::processEvents(); // both paint what changed
        const double d = difference(&form, &view);
        QVERIFY2(d < 0.001, qPrintable(f.text("Label3") + QLatin1Char(' ') + QString::number(d)));
    };
    for (int run = 0; run < 2; ++run) {
        f.click("Command1");
        for (int count = 0; count <= 135; ++count) {
            form.Timer1_Timer();
            if (count % 15 == 0 || count == 61 || count == 121)
                compare();
            if (QTest::currentTestFailed())
                return;
        }
        f.click("Command3");
        f.click("Command1"); // Reset
        compare();
    }

    // Three-digit minutes: both lay the smaller clock out alike.
    f.click("Check2");
    f.typeInto("Text1", QStringLiteral("120"), true);
    f.click("Command1");
    f.ticks(77);
    QCOMPARE(f.text("Label3"), QStringLiteral("118:44"));
    QCOMPARE(view.findChild<QWidget *>(QStringLiteral("Label3"))->geometry(),
             f.find("Label3")->geometry());
    QCoreApplication::processEvents();
    QVERIFY(difference(&form, &view) < 0.001);
}

// Inverted three times within about 1.5 s, by the event loop's timer while
// the clock goes on; then it stays in its own colours until cleared. Shown
// again, even with the same text, it flashes again.
void TestSpeakerView::theMessageFlashesThenStays()
{
    FormFixture f;
    Form1 &form = f.start();
    SpeakerScreen view(form.clockSource());
    view.showAsWindow();
    QLabel *band = child(&view, "SpeakerMessageBand");
    for (int round = 0; round < 2; ++round) {
        FlashCounter counter(band);
        QElapsedTimer elapsed;
        elapsed.start();
        view.showMessage(QStringLiteral("まとめてください"), 7 + round);
        QVERIFY(band->isVisible());
        QVERIFY(inverted(band)); // at once
        QTRY_VERIFY_WITH_TIMEOUT(counter.inversions == 3 && !inverted(band), 3000);
        QVERIFY(elapsed.elapsed() <= 1800);
        QTest::qWait(400);
        QCOMPARE(counter.inversions, 3);
        QVERIFY(band->isVisible());
        QVERIFY(!inverted(band));
        QCOMPARE(band->text(), QStringLiteral("まとめてください"));
    }
    // The same show again (a view brought up to date) does not flash.
    FlashCounter counter(band);
    view.showMessage(QStringLiteral("まとめてください"), 8);
    QTest::qWait(400);
    QCOMPARE(counter.inversions, 0);

    view.showMessage(QString(), 9);
    QVERIFY(band->isHidden());
}

void TestSpeakerView::linesKeepClearOfTheClock_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("bandAbove");
    QTest::newRow("ordinary window") << QSize(640, 400) << QStringLiteral("12:00") << false;
    QTest::newRow("projector") << QSize(1280, 800) << QStringLiteral("12:00") << false;
    QTest::newRow("full HD") << QSize(1920, 1080) << QStringLiteral("12:00") << false;
    QTest::newRow("full HD, three-digit clock") << QSize(1920, 1080) << QStringLiteral("120:00") << false;
    QTest::newRow("portrait") << QSize(800, 1280) << QStringLiteral("120:00") << false;
    // The clock reaches below the bottom edge: the band takes the line's place.
    QTest::newRow("wide and low") << QSize(1280, 400) << QStringLiteral("12:00") << true;
}

// The talk's line above the clock, small; the band under the lowest banner,
// its whole text fitted, or above the clock when nothing is left under it;
// neither touches the digits or a banner.
void TestSpeakerView::linesKeepClearOfTheClock()
{
    QFETCH(QSize, size);
    QFETCH(QString, clock);
    QFETCH(bool, bandAbove);
    ClockSource source;
    ClockFace face;
    face.text = clock;
    face.banners = {true, true, true};
    face.talkCaption = QStringLiteral("口演時間");
    face.discussionCaption = QStringLiteral("討論時間");
    face.overCaption = QStringLiteral("時間超過");
    source.publish(face);
    SpeakerScreen view(&source);
    view.showAsWindow();
    view.resize(size);
    QTRY_COMPARE(view.size(), size);
    view.showTalk(QStringLiteral("B-2-03　山田 太郎"));
    const QString text = QString(SpeakerMessage::MaxLength, QChar(0x6642)); // the longest message
    view.showMessage(text, 1);

    QWidget *digits = child(&view, "Label3");
    QLabel *line = child(&view, "SpeakerTalk");
    QLabel *band = child(&view, "SpeakerMessageBand");
    QCOMPARE(child(&view, "Label3")->text(), clock);
    QCOMPARE(line->isHidden(), bandAbove);
    QVERIFY(band->isVisible());
    QCOMPARE(band->y() < digits->y(), bandAbove);
    for (QLabel *l : {line, band}) {
        if (l->isHidden())
            continue;
        QVERIFY(view.rect().contains(l->geometry()));
        QVERIFY(!l->geometry().intersects(digits->geometry()));
        for (const char *b : {"Label17", "Label9", "Label15"})
            QVERIFY2(!l->geometry().intersects(child(&view, b)->geometry()), b);
        QVERIFY(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width());
    }
    QCOMPARE(band->text(), text); // not cut
    if (bandAbove) {
        // Cleared, the line comes back.
        view.showMessage(QString(), 2);
        QVERIFY(band->isHidden());
        QVERIFY(line->isVisible());
    }
    QVERIFY(line->y() + line->height() <= digits->y());
    QVERIFY(line->font().pointSizeF() <= size.height() / 32.0); // small beside the clock
}

QTEST_MAIN(TestSpeakerView)
#include "tst_speakerview.moc"
