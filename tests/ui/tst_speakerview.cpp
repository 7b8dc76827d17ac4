#include "fonts.h"
#include "formfixture.h"
#include "speakerscreen.h"

#include <QApplication>
#include <QScreen>

class TestSpeakerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void looksLikeTheWindowsClock();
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

QTEST_MAIN(TestSpeakerView)
#include "tst_speakerview.moc"
