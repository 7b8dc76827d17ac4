#include "fonts.h"
#include "formfixture.h"
#include "programmestrip.h"
#include "session.h"
#include "speakermessage.h"

#include <QLabel>

class TestProgrammeStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void followsTheSession();
    void aTitleOnTwoLinesStaysOnOneLine();
    void staysStillWhileTheClockRuns();
    void keepsClearOfTheWindowsLayout_data();
    void keepsClearOfTheWindowsLayout();
    void withoutProgrammeTheWindowIsUnchanged();
    void aMessageIsMarkedWithoutProgramme();
    void aHintShowsForAFewSeconds();
};

namespace {

const QDate Day(2026, 9, 14);

Talk talk(const char *code, const QString &speaker, const QString &title, int minutes, int discussion)
{
    Talk t;
    t.code = QString::fromLatin1(code);
    t.speakers = QStringList{speaker, QStringLiteral("共著 者")};
    t.title = title;
    t.talkMinutes = minutes;
    t.discussionMinutes = discussion;
    return t;
}

Programme session()
{
    Programme p;
    p.session = QStringLiteral("一般講演 B-2");
    p.plannedStart = QTime(14, 0);
    p.talks << talk("B-2-01", QStringLiteral("山田 太郎"), QStringLiteral("深層学習による音声認識"), 12, 3)
            << talk("B-2-02", QStringLiteral("鈴木 花子"), QStringLiteral("招待講演：言語と計算"), 25, 5)
            << talk("", QStringLiteral("佐藤 一郎"), QStringLiteral("まとめ"), 12, 3);
    return p;
}

QString longTitle()
{
    return QStringLiteral("非常に長い題目が一行に収まらない場合でも他の表示に重ならずに省略されることの確認のための題目、"
                          "その二行目にあたる部分、さらに続く副題、そして全画面の幅でも収まらないほどの長さになるまで"
                          "書き足した、学会のプログラムにときどき見かける長さの題目");
}

QLabel *label(ProgrammeStrip *strip, const char *name)
{
    return strip->findChild<QLabel *>(QString::fromLatin1(name));
}

// The largest difference of a colour channel between two pictures.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255;
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = std::max({largest, qAbs(qRed(p[col]) - qRed(q[col])), qAbs(qGreen(p[col]) - qGreen(q[col])),
                                qAbs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return largest;
}

// The lines the strip shows, top to bottom, each as its label's name.
QStringList shownLines(ProgrammeStrip *strip)
{
    QList<QLabel *> labels = strip->findChildren<QLabel *>();
    labels.removeIf([](QLabel *l) { return l->isHidden(); });
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QStringList names;
    for (QLabel *l : std::as_const(labels))
        names << l->objectName();
    return names;
}

} // namespace

// A quoted cell of a spreadsheet may break a title in two, as the sample
// session's invited talk does.
void TestProgrammeStrip::aTitleOnTwoLinesStaysOnOneLine()
{
    FormFixture f;
    Form1 &form = f.start();
    Session s;
    s.setClock([] { return QDateTime(Day, QTime(14, 0)); });
    SpeakerMessage message;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &message);
    Programme p = session();
    p.talks[0].title = QStringLiteral("音声言語処理の三十年：\r\nこれまでと\nこれから");
    p.talks[1].speakers[0] = QStringLiteral("鈴木\u2028花子");
    s.load(p, QStringLiteral("/tmp/b2.csv"));
    QCOMPARE(label(&strip, "ProgrammeCurrent")->text(),
             QStringLiteral("現在：B-2-01　山田 太郎「音声言語処理の三十年： これまでと これから」"));
    QCOMPARE(label(&strip, "ProgrammeNext")->text(),
             QStringLiteral("次：14:15　B-2-02　鈴木 花子「招待講演：言語と計算」"));
}

void TestProgrammeStrip::followsTheSession()
{
    FormFixture f;
    Form1 &form = f.start();
    Session s;
    QDateTime now(Day, QTime(14, 0));
    s.setClock([&now] { return now; });
    SpeakerMessage message;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &message);
    QVERIFY(strip.isHidden());

    s.load(session(), QStringLiteral("/tmp/b2.csv"));
    QVERIFY(strip.isVisible());
    QCOMPARE(label(&strip, "ProgrammeCurrent")->text(),
             QStringLiteral("現在：B-2-01　山田 太郎「深層学習による音声認識」"));
    QCOMPARE(label(&strip, "ProgrammeNext")->text(),
             QStringLiteral("次：14:15　B-2-02　鈴木 花子「招待講演：言語と計算」"));

    // The first talk starts six minutes late: the pace line says so.
    now = QDateTime(Day, QTime(14, 6));
    s.currentStarted();
    QCOMPARE(shownLines(&strip), (QStringList{"ProgrammeCurrent", "ProgrammeNext", "ProgrammePace"}));
    QCOMPARE(label(&strip, "ProgrammePace")->text(), s.face().paceLine);
    QVERIFY(label(&strip, "ProgrammePace")->text().contains(QStringLiteral("6 分遅れ")));

    // The second is cancelled: next is the third, numbered by its place.
    s.setCancelled(1, true);
    QCOMPARE(label(&strip, "ProgrammeNext")->text(), QStringLiteral("次：14:15　No. 3　佐藤 一郎「まとめ」"));
    now = QDateTime(Day, QTime(14, 22));
    s.currentEnded(16 * 60);
    QVERIFY(s.setCurrent(2));
    QCOMPARE(label(&strip, "ProgrammeCurrent")->text(), QStringLiteral("現在：No. 3　佐藤 一郎「まとめ」"));
    QCOMPARE(label(&strip, "ProgrammeNext")->text(), QStringLiteral("次：なし（最後の講演です）"));

    s.clear();
    QVERIFY(strip.isHidden());
}

// Ticks repaint the clock's digits only: the strip is neither moved, resized
// nor painted again while the clock runs, nor by the presses' layout.
void TestProgrammeStrip::staysStillWhileTheClockRuns()
{
    FormFixture f;
    Form1 &form = f.start();
    Session s;
    SpeakerMessage message;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &message);
    s.load(session(), QString());
    f.click("Command1");
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    struct Counter : QObject
    {
        int events = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            const QEvent::Type t = e->type();
            events += t == QEvent::Paint || t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show
                || t == QEvent::Hide;
            return false;
        }
    } counter;
    strip.installEventFilter(&counter);
    const QList<QLabel *> labels = strip.findChildren<QLabel *>();
    for (QLabel *l : labels)
        l->installEventFilter(&counter);
    const QString before = f.text("Label3");
    for (int i = 0; i < 70; ++i) { // across a minute
        form.Timer1_Timer();
        QCoreApplication::processEvents();
    }
    QVERIFY(f.text("Label3") != before);
    // Stop and Continue lay the window out again, which leaves it as it is.
    f.click("Command3");
    f.click("Command3");
    QCoreApplication::processEvents();
    QCOMPARE(counter.events, 0);
}

void TestProgrammeStrip::keepsClearOfTheWindowsLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("message");
    QTest::newRow("design size") << QSize(632, 407) << QString() << false;
    QTest::newRow("design size, with a message") << QSize(632, 407) << QString() << true;
    QTest::newRow("1024x768") << QSize(1024, 768) << QString() << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QString() << true;
    QTest::newRow("1920x1080, three-digit clock") << QSize(1920, 1080) << QStringLiteral("120") << true;
    QTest::newRow("projector 1280x800, three-digit clock") << QSize(1280, 800) << QStringLiteral("120") << true;
}

// Under the banners and right of the check boxes, inside the window, each
// line cut to the strip's width; the design's controls stay where they are.
void TestProgrammeStrip::keepsClearOfTheWindowsLayout()
{
    QFETCH(QSize, size);
    QFETCH(QString, minutes);
    QFETCH(bool, message);
    FormFixture f;
    Form1 &form = f.start(size.width(), size.height());
    if (!minutes.isEmpty()) {
        if (!f.find<QCheckBox>("Check2")->isChecked())
            f.click("Check2"); // counting down: the clock shows "120:00"
        f.typeInto("Text1", minutes, true);
        QCOMPARE(f.text("Label3").size(), 6);
    }
    QMap<QString, QRect> design;
    const QList<QWidget *> controls = form.findChildren<QWidget *>();
    for (QWidget *w : controls)
        design.insert(w->objectName(), w->geometry());

    Session s;
    QDateTime now(Day, QTime(14, 10));
    s.setClock([&now] { return now; });
    SpeakerMessage m;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &m);
    Programme p = session();
    p.talks[0].title = longTitle();
    p.talks[1].title = longTitle();
    s.load(p, QString());
    s.currentStarted();
    if (message)
        m.show(QStringLiteral("質疑に移ってください"));

    QVERIFY(strip.isVisible());
    QStringList expected{"ProgrammeCurrent", "ProgrammeNext", "ProgrammePace"};
    if (message)
        expected.prepend(QStringLiteral("MessageShown"));
    QCOMPARE(shownLines(&strip), expected);
    QVERIFY(form.rect().contains(strip.geometry()));
    for (QWidget *w : controls) {
        if (w->parentWidget() != &form || w == &strip)
            continue;
        QCOMPARE(w->geometry(), design.value(w->objectName()));
        QVERIFY2(!w->geometry().intersects(strip.geometry()), qPrintable(w->objectName()));
    }
    QVERIFY(strip.y() >= f.find("Label15")->geometry().bottom());
    const QList<QLabel *> labels = strip.findChildren<QLabel *>();
    for (const QLabel *l : labels) {
        if (l->isHidden())
            continue;
        QVERIFY(strip.rect().contains(l->geometry()));
        QVERIFY(!l->wordWrap());
        QVERIFY(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width());
        QVERIFY(QFontMetrics(l->font()).height() <= l->height());
    }
    QVERIFY(label(&strip, "ProgrammeCurrent")->text().endsWith(QChar(0x2026))); // the long title, cut
    // The lines grow with the window, up to W / 64 points.
    QVERIFY(label(&strip, "ProgrammeCurrent")->font().pointSizeF() <= size.width() / 64.0);
    QVERIFY(label(&strip, "ProgrammeCurrent")->font().pointSizeF() >= 7);
}

// Attached to a window with no programme and no message, or after both have
// gone again, the strip leaves every pixel of the window as it was.
void TestProgrammeStrip::withoutProgrammeTheWindowIsUnchanged()
{
    FormFixture f;
    Form1 &form = f.start(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage before = form.grab().toImage();

    Session s;
    SpeakerMessage m;
    auto *strip = new ProgrammeStrip(&form);
    strip->follow(&s, &m);
    form.Form_Resize(); // laid out again with the strip attached
    QCOMPARE(form.grab().toImage(), before);
    QVERIFY(strip->isHidden());

    s.load(session(), QString());
    m.show(QStringLiteral("時間です"));
    QVERIFY(form.grab().toImage() != before);
    const QRect shown = strip->geometry();
    s.clear();
    m.clear();
    QVERIFY(strip->isHidden());
    // Where it was is black again; elsewhere the banners' edges may be
    // smoothed a shade otherwise, now that their face has been drawn at
    // the strip's size too.
    const QImage after = form.grab().toImage();
    QCOMPARE(after.copy(shown), before.copy(shown));
    QVERIFY(largestDifference(after, before) <= 16);
}

void TestProgrammeStrip::aMessageIsMarkedWithoutProgramme()
{
    FormFixture f;
    Form1 &form = f.start(632, 407);
    Session s;
    SpeakerMessage m;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &m);
    m.show(QStringLiteral("まとめてください"));
    QCOMPARE(shownLines(&strip), QStringList{"MessageShown"});
    QCOMPARE(label(&strip, "MessageShown")->text(), QStringLiteral("話者へのメッセージを表示中：まとめてください"));
    m.clear();
    QVERIFY(strip.isHidden());
}

void TestProgrammeStrip::aHintShowsForAFewSeconds()
{
    FormFixture f;
    Form1 &form = f.start();
    Session s;
    QDateTime now(Day, QTime(14, 0));
    s.setClock([&now] { return now; });
    SpeakerMessage m;
    ProgrammeStrip strip(&form);
    strip.follow(&s, &m);

    // Alone, without a programme.
    const QString hint = QStringLiteral("時計が止まっているあいだは講演を切り替えられません");
    strip.showHint(hint);
    QCOMPARE(shownLines(&strip), QStringList{"ProgrammeHint"});
    QCOMPARE(label(&strip, "ProgrammeHint")->text(), hint);
    QTRY_VERIFY_WITH_TIMEOUT(strip.isHidden(), ProgrammeStrip::HintMilliseconds + 2000);

    // In the pace line's place, which comes back after it.
    s.load(session(), QString());
    now = now.addSecs(120);
    s.currentStarted();
    strip.showHint(hint);
    QCOMPARE(shownLines(&strip), (QStringList{"ProgrammeCurrent", "ProgrammeNext", "ProgrammeHint"}));
    QTRY_COMPARE_WITH_TIMEOUT(shownLines(&strip), (QStringList{"ProgrammeCurrent", "ProgrammeNext", "ProgrammePace"}),
                              ProgrammeStrip::HintMilliseconds + 2000);
}

QTEST_MAIN(TestProgrammeStrip)
#include "tst_programmestrip.moc"
