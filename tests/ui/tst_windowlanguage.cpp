#include "fonts.h"
#include "language.h"
#include "languageswitch.h"
#include "options.h"
#include "roomfixture.h"
#include "speakerscreen.h"
#include "toolkit.h"

#include <QMessageBox>
#include <QSignalSpy>

// The window in English and switched between the languages while it runs:
// every fixed text in the language chosen, the chair's own words from the
// settings file never translated, the run state untouched by a switch, and
// every caption whole inside its control at the design's sizes.
class TestWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup() { setInterfaceLanguage(Language::Japanese); }
    void windowSpeaksEnglish();
    void aSwitchChangesTheTextsBothWaysAndNothingElse();
    void wholeRunWithASwitch_data();
    void wholeRunWithASwitch();
    void bannersKeepTheChairsWords();
    void everyCaptionIsWhole_data();
    void everyCaptionIsWhole();
    void languageMenuSwitchesAndRemembers();
    void aFailedWriteIsToldInTheNewLanguage();
};

namespace {

bool hasJapanese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// The language as the chair switches it: the event loop carries the change
// to every widget.
void switchTo(Language language)
{
    setInterfaceLanguage(language);
    QCoreApplication::processEvents();
}

// Every text a person reads on the window, by objectName; the banners are
// the chair's words and are left out.
QMap<QString, QString> shownTexts(QWidget *form)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("Form1"), form->windowTitle());
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (w->isHidden() || QStringList{"Label17", "Label9", "Label15"}.contains(w->objectName()))
            continue;
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts.insert(w->objectName(), b->text());
        else if (auto *l = qobject_cast<const QLabel *>(w))
            texts.insert(w->objectName(), l->text());
    }
    return texts;
}

QString captionOf(Language language, const QString &design)
{
    static const QMap<QString, QString> english{
        {Caption::Start, "Start"}, {Caption::Reset, "Reset"}, {Caption::Stop, "Stop"}, {Caption::Continue, "Continue"}};
    return language == Language::English ? english.value(design) : design;
}

} // namespace

void TestWindowLanguage::windowSpeaksEnglish()
{
    switchTo(Language::English);
    FormFixture f;
    Form1 &form = f.start();
    const QMap<QString, QString> texts = shownTexts(&form);
    const QMap<QString, QString> expected{
        {"Form1", "Conference timer  Tavrin   ver. 1.3"},
        {"Command1", "Start"}, {"Command3", "Stop"}, {"Command4", "Exit"}, {"Command2", "?"},
        {"Label1", "Talk"}, {"Label2", "Discussion"}, {"Label7", "Total"},
        {"Label4", "min"}, {"Label5", "min"}, {"Label8", "min"}, {"Label10", "+"}, {"Label12", "="},
        {"Check1", "Warning bell at 1 min left"}, {"Check2", "Count down"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(texts.value(it.key()), it.value());
    for (auto it = texts.begin(); it != texts.end(); ++it)
        QVERIFY2(!hasJapanese(it.value()), qPrintable(it.key() + ": " + it.value()));

    // A refused value is explained in English too.
    f.typeInto("Text1", QStringLiteral("600"), true);
    QVERIFY(f.shown("EntryHint"));
    QCOMPARE(f.text("EntryHint"), QStringLiteral("Enter at most 546 min"));
}

// A switch while the clock runs and a hint is shown: the texts change, and
// the clock, the run state, the minutes and the hint's being shown stay.
void TestWindowLanguage::aSwitchChangesTheTextsBothWaysAndNothingElse()
{
    FormFixture f;
    Form1 &form = f.start();
    const QMap<QString, QString> japanese = shownTexts(&form);
    f.typeInto("Text2", QStringLiteral("600"), true);
    const QString japaneseHint = f.text("EntryHint");
    f.click("Command1");
    f.ticks(5);
    QSignalSpy published(form.clockSource(), &ClockSource::changed);
    const TimerState before = f.state();
    const QString clock = f.text("Label3");

    for (const Language language : {Language::English, Language::Japanese, Language::English}) {
        switchTo(language);
        QCOMPARE(int(f.state().sw), int(before.sw));
        QCOMPARE(int(f.state().t), int(before.t));
        QCOMPARE(int(f.state().time1), int(before.time1));
        QCOMPARE(f.text("Label3"), clock);
        QCOMPARE(f.text("Text2"), QStringLiteral("600"));
        QVERIFY(f.shown("EntryHint"));
        QCOMPARE(form.clockSource()->face().run, RunState::Running);
        // The views are handed the captions as now shown.
        QCOMPARE(form.clockSource()->face().caption1, captionOf(language, Caption::Reset));
        QCOMPARE(f.text("Command3"), captionOf(language, Caption::Stop));
        if (language == Language::English) {
            QVERIFY(!hasJapanese(f.text("EntryHint")));
            QVERIFY(!hasJapanese(form.windowTitle()));
        }
    }
    QCOMPARE(published.count(), 3);
    switchTo(Language::Japanese);
    QCOMPARE(f.text("EntryHint"), japaneseHint);
    f.click("Command3");
    f.click("Command1"); // Reset: the Japanese window as it was
    f.click("Text2");
    QVERIFY(!f.shown("EntryHint"));
    QCOMPARE(shownTexts(&form), japanese);
}

void TestWindowLanguage::wholeRunWithASwitch_data()
{
    QTest::addColumn<QString>("switches"); // before step i: 'E' English, 'J' Japanese, '-' none
    QTest::newRow("English throughout") << "E------";
    QTest::newRow("to English while running, back while over") << "-E--J--";
    QTest::newRow("to English while stopped") << "----E--";
    QTest::newRow("to English while over, back on Reset") << "---E--J";
}

// Start, warning, end of the talk, time over, Stop, Continue, Reset, with the
// language switched between the steps: every step as in Japanese, and the
// clock as in a run that stays Japanese.
void TestWindowLanguage::wholeRunWithASwitch()
{
    QFETCH(QString, switches);
    struct Step
    {
        const char *press; // "1", "3", or a number of ticks
        QString caption1, caption3, banners;
        RunState run;
    };
    const QList<Step> steps{
        {"1", Caption::Reset, Caption::Stop, "T--", RunState::Running},
        {"420", Caption::Reset, Caption::Stop, "T--", RunState::Running}, // the warning bell
        {"61", Caption::Reset, Caption::Stop, "-D-", RunState::Running},
        {"180", Caption::Reset, Caption::Stop, "--O", RunState::Running},
        {"3", Caption::Reset, Caption::Continue, "---", RunState::Paused},
        {"3", Caption::Reset, Caption::Stop, "--O", RunState::Running},
        {"3", Caption::Reset, Caption::Continue, "---", RunState::Paused},
    };
    const auto act = [](FormFixture &f, const Step &s) {
        const QByteArray press(s.press);
        if (press == "1" || press == "3")
            f.click(press == "1" ? "Command1" : "Command3");
        else
            f.ticks(press.toInt());
    };
    QStringList japaneseClock;
    {
        FormFixture japanese;
        japanese.start();
        for (const Step &s : steps) {
            act(japanese, s);
            japaneseClock << japanese.text("Label3");
        }
    }
    FormFixture f;
    Form1 &form = f.start();
    Language language = Language::Japanese;
    for (int i = 0; i < steps.size(); ++i) {
        if (switches[i] != QLatin1Char('-')) {
            language = switches[i] == QLatin1Char('E') ? Language::English : Language::Japanese;
            switchTo(language);
        }
        const Step &s = steps[i];
        act(f, s);
        const QString where = QStringLiteral("step %1").arg(i);
        QVERIFY2(f.text("Command1") == captionOf(language, s.caption1), qPrintable(where));
        QVERIFY2(f.text("Command3") == captionOf(language, s.caption3), qPrintable(where));
        QVERIFY2(f.banners() == s.banners, qPrintable(where + " " + f.banners()));
        QVERIFY2(f.text("Label3") == japaneseClock[i], qPrintable(where + " " + f.text("Label3")));
        QVERIFY2(form.clockSource()->face().run == s.run, qPrintable(where));
    }
    // The minutes over are the settings file's words in either language.
    QCOMPARE(f.text("Label15"), QStringLiteral(" 1分超過"));
    f.click("Command1"); // Reset
    QCOMPARE(f.text("Command1"), captionOf(language, Caption::Start));
    QCOMPARE(form.clockSource()->face().run, RunState::Ready);
    f.click("Command3"); // nothing in Ready
    QCOMPARE(int(f.state().sw), 0);
    QCOMPARE(f.text("Command3"), captionOf(language, Caption::Stop));
}

// A fresh folder in English: the banners show the design's Japanese words,
// and Exit, which acts only in Ready, writes them to the settings file.
void TestWindowLanguage::bannersKeepTheChairsWords()
{
    switchTo(Language::English);
    FormFixture f;
    f.start();
    QCOMPARE(f.text("Label17"), QStringLiteral("口演時間"));
    QCOMPARE(f.text("Label9"), QStringLiteral("討論時間"));
    QCOMPARE(f.text("Label15"), QStringLiteral("時間超過"));
    QSignalSpy ended(&f.form(), &Form1::programEnded);
    f.click("Command4");
    QCOMPARE(ended.count(), 1);
    QFile saved(f.dir() + "/Tavrin.cfg");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().endsWith("\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n"
                                      "\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n"));
}

void TestWindowLanguage::everyCaptionIsWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Japanese, 632x407") << false << QSize(632, 407);
    QTest::newRow("Japanese, 1920x1080") << false << QSize(1920, 1080);
    QTest::newRow("English, 632x407") << true << QSize(632, 407);
    QTest::newRow("English, 1920x1080") << true << QSize(1920, 1080);
}

// Each caption measured in its font against the room its control draws it
// in; a control too small for a translated caption shows it smaller.
void TestWindowLanguage::everyCaptionIsWhole()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    switchTo(english ? Language::English : Language::Japanese);
    FormFixture f;
    Form1 &form = f.start(size.width(), size.height());
    form.Form_Resize();
    QStringList measured;
    const QList<QWidget *> widgets = form.findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isHidden())
            continue;
        QRect room;
        QString text;
        if (auto *b = qobject_cast<Button *>(w)) {
            room = b->textRect();
            text = b->text();
        } else if (auto *c = qobject_cast<CheckBox *>(w)) {
            room = c->captionRect();
            text = c->text();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            room = l->contentsRect();
            text = l->text();
        } else {
            continue;
        }
        const QFontMetrics fm(w->font());
        const QString what = QStringLiteral("%1 \"%2\": %3 px in %4").arg(w->objectName(), text)
                                 .arg(fm.horizontalAdvance(text)).arg(room.width());
        QVERIFY2(fm.horizontalAdvance(text) <= room.width(), qPrintable(what));
        QVERIFY2(QRect(w->mapTo(&form, QPoint()), w->size()).right() < form.width(), qPrintable(what));
        measured << w->objectName();
    }
    for (const char *name : {"Command1", "Command3", "Command4", "Label1", "Label2", "Label7", "Label8"})
        QVERIFY2(measured.contains(QLatin1String(name)), name);
    QVERIFY(measured.contains(QStringLiteral("Check1")) && measured.contains(QStringLiteral("Check2")));
    // Each hint of a refused value, whole inside the window.
    for (const auto &[talk, discussion] : {std::pair{"600", "2"}, std::pair{"500", "100"}, std::pair{"-546", "2"}}) {
        f.typeInto("Text1", QString::fromLatin1(talk), false);
        f.typeInto("Text2", QString::fromLatin1(discussion), true);
        if (f.find("EntryHint")->isHidden())
            f.click("Check1"); // no warning bell can ring at -546 minutes
        auto *hint = f.find<QLabel>("EntryHint");
        QVERIFY(!hint->isHidden());
        const QString what = QStringLiteral("\"%1\" at x %2, %3 px").arg(hint->text()).arg(hint->x())
                                 .arg(QFontMetrics(hint->font()).horizontalAdvance(hint->text()));
        QVERIFY2(QFontMetrics(hint->font()).horizontalAdvance(hint->text()) <= hint->contentsRect().width(), qPrintable(what));
        QVERIFY2(hint->geometry().right() < form.width(), qPrintable(what));
    }
    // The design's sizes hold: no control grew to take a longer text.
    QCOMPARE(f.find("Command3")->size(), QSize(73, 33));
    QCOMPARE(f.find("Check1")->size(), QSize(177, 25));
    QCOMPARE(f.find("Label8")->size(), QSize(17, 17));
}

void TestWindowLanguage::languageMenuSwitchesAndRemembers()
{
    RoomFixture f;
    Form1 &form = f.startRoom();
    LanguageSwitch languages(&f.room());
    languages.addMenuEntries(f.room().menu()->menu());
    auto *menu = f.room().menu()->menu()->findChild<QMenu *>(QStringLiteral("LanguageMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("表示言語 / Language"));
    QAction *japanese = f.action("LanguageJapaneseAction");
    QAction *english = f.action("LanguageEnglishAction");
    QCOMPARE(japanese->text(), QStringLiteral("日本語"));
    QVERIFY(japanese->isChecked() && !english->isChecked());
    f.run(QStringLiteral("1.."));
    f.room().speaker()->setOpen(true);
    QVERIFY(f.room().speaker()->view());

    english->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(interfaceLanguage(), Language::English);
    QVERIFY(english->isChecked() && !japanese->isChecked());
    QCOMPARE(OptionsFile(f.dir()).load().options.language, QStringLiteral("en"));
    QCOMPARE(f.text("Command3"), QStringLiteral("Stop"));
    QCOMPARE(f.action("SpeakerScreenAction")->text(), QStringLiteral("Show speaker screen"));
    QCOMPARE(f.room().speaker()->view()->windowTitle(), QStringLiteral("Conference timer Tavrin  speaker screen"));
    // The entries keep their own words in either language.
    QCOMPARE(menu->title(), QStringLiteral("表示言語 / Language"));
    QCOMPARE(japanese->text(), QStringLiteral("日本語"));
    QCOMPARE(f.text("Label3"), QStringLiteral("07:59"));
    QCOMPARE(form.clockSource()->face().run, RunState::Running);

    japanese->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(interfaceLanguage(), Language::Japanese);
    QCOMPARE(OptionsFile(f.dir()).load().options.language, QStringLiteral("ja"));
    QCOMPARE(f.text("Command3"), QStringLiteral("停止"));
    QCOMPARE(f.action("SpeakerScreenAction")->text(), QStringLiteral("話者用画面を表示"));
    QCOMPARE(f.room().speaker()->view()->windowTitle(), QStringLiteral("学会タイマー Tavrin　話者用画面"));
    QVERIFY(!form.findChild<QMessageBox *>());
}

void TestWindowLanguage::aFailedWriteIsToldInTheNewLanguage()
{
    RoomFixture f;
    QVERIFY(QDir(f.dir()).mkdir(OptionsFileName)); // no file can be written there
    Form1 &form = f.startRoom();
    LanguageSwitch languages(&f.room());
    languages.addMenuEntries(f.room().menu()->menu());
    f.action("LanguageEnglishAction")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(interfaceLanguage(), Language::English); // for this run all the same
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("OptionsNotice"));
    QVERIFY(notice);
    QVERIFY2(notice->text().startsWith("Could not save"), qPrintable(notice->text()));
    QVERIFY(notice->text().contains(OptionsFileName));
    QVERIFY(!notice->isModal());
    QCOMPARE(f.text("Command1"), QStringLiteral("Start"));
}

QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
