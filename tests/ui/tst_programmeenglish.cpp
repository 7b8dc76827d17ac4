#include "fonts.h"
#include "language.h"
#include "programmefile.h"
#include "programmestrip.h"
#include "programmewindow.h"
#include "roomfixture.h"
#include "scheduledialog.h"
#include "schedulexml.h"
#include "session.h"
#include "speakermessage.h"
#include "speakerprogramme.h"
#include "speakerscreen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

// The programme's windows and views in English, and a switch of language
// while they are shown: the chair's strip, the programme window, the
// schedule dialog, the menu's entries, the free message's window and the
// speaker screen's talk line.
class TestProgrammeEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup() { setInterfaceLanguage(Language::Japanese); }
    void englishThatFits_data();
    void englishThatFits();
    void switchWhileShown();
};

namespace {

using Texts = QMap<QString, QString>;

// Kana, kanji, and the full-width forms and punctuation of Japanese.
bool hasJapanese(const QString &text)
{
    static const QRegularExpression japanese(
        QStringLiteral("[\\p{Hiragana}\\p{Katakana}\\p{Han}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(japanese);
}

// Where a widget is, by the object names up to its window.
QString whereIs(const QObject *o)
{
    QStringList names;
    for (; o; o = o->parent()) {
        QString name = o->objectName();
        if (name.isEmpty() && o->parent()) {
            const QObjectList siblings = o->parent()->children();
            name = QStringLiteral("%1#%2").arg(QString::fromLatin1(o->metaObject()->className())).arg(siblings.indexOf(o));
        }
        names.prepend(name);
        if (o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

void addModel(Texts &texts, const QString &where, const QAbstractItemModel *model)
{
    for (int c = 0; c < model->columnCount(); ++c)
        texts[QStringLiteral("%1/header%2").arg(where).arg(c)] = model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            texts[QStringLiteral("%1/%2,%3").arg(where).arg(r).arg(c)] = index.data().toString();
            texts[QStringLiteral("%1/%2,%3/tip").arg(where).arg(r).arg(c)] = index.data(Qt::ToolTipRole).toString();
        }
    }
}

// Everything a person reads on a window of the programme's: its title, its
// labels, buttons, boxes, lists and tables, with their tool tips. File
// dialogs are Qt's own, but for their titles and filters.
Texts textsOf(QWidget *window)
{
    Texts texts;
    texts[whereIs(window) + QStringLiteral("/title")] = window->windowTitle();
    if (auto *files = qobject_cast<QFileDialog *>(window)) {
        texts[whereIs(window) + QStringLiteral("/filters")] = files->nameFilters().join(QStringLiteral(";;"));
        return texts;
    }
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window)
            continue;
        const QString where = whereIs(w);
        if (!w->toolTip().isEmpty())
            texts[where + QStringLiteral("/tip")] = w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts[where] = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts[where] = b->text();
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            texts[where] = s->suffix();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts[QStringLiteral("%1/%2").arg(where).arg(i)] = c->itemText(i);
        else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            addModel(texts, where, v->model());
    }
    return texts;
}

// The programme's entries in the room's menu and its submenu.
Texts textsOf(QMenu *menu)
{
    Texts texts;
    QStringList names{"OpenProgrammeAction", "NextTalkAction", "PreviousTalkAction", "ProgrammeWindowAction",
                      "SpeakerTalkAction", "SpeakerMessageFreeAction", "SpeakerMessageClearAction"};
    for (qsizetype i = 0; i < SpeakerMessage::presets().size(); ++i)
        names << QStringLiteral("SpeakerMessagePresetAction%1").arg(i + 1);
    for (const QString &name : std::as_const(names)) {
        const QAction *a = menu->findChild<QAction *>(name);
        texts[QStringLiteral("menu/") + name] = a ? a->text() : QStringLiteral("(none)");
    }
    auto *submenu = menu->findChild<QMenu *>(QStringLiteral("SpeakerMessageMenu"));
    texts[QStringLiteral("menu/SpeakerMessageMenu")] = submenu ? submenu->title() : QStringLiteral("(none)");
    return texts;
}

// The contents of a programme, as its views show them: never translated.
QStringList contentsOf(const Programme &p)
{
    QStringList data{p.session, p.room};
    for (const Talk &t : p.talks)
        data << t.code << t.title << t.speakers << t.affiliation;
    QStringList all;
    for (const QString &d : std::as_const(data))
        all << d << QString(d).replace(QLatin1Char('\n'), QLatin1Char(' ')) << d.split(QLatin1Char('\n'));
    return all;
}

QStringList contentsOf(const Schedule &schedule)
{
    Programme all;
    all.session = schedule.conference.left(40); // as far as the title shows it
    for (const ScheduleDay &day : schedule.days) {
        for (const ScheduleRoom &room : day.rooms) {
            for (const ScheduleEvent &event : room.events) {
                Talk talk;
                talk.code = event.code;
                talk.title = event.title;
                talk.speakers = event.persons;
                talk.affiliation = room.name;
                all.talks << talk;
            }
        }
    }
    return contentsOf(all);
}

// Where a text is in Japanese once `allowed` (what the chair's files hold,
// and what the programme library words, which its own tests check) is taken
// out of it.
QStringList japaneseIn(const Texts &texts, QStringList allowed)
{
    allowed.removeAll(QString());
    std::sort(allowed.begin(), allowed.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList found;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QString rest = it.value();
        // A line of the strip cut at its end, in the midst of a title.
        if (rest.endsWith(QChar(0x2026))) {
            rest.chop(1);
            bool chopped = false;
            for (const QString &a : std::as_const(allowed)) {
                for (qsizetype k = a.size(); k > 0 && !chopped; --k) {
                    if (rest.endsWith(a.left(k))) {
                        rest.chop(k);
                        chopped = true;
                    }
                }
            }
        }
        for (const QString &a : std::as_const(allowed))
            rest.remove(a);
        if (hasJapanese(rest))
            found << it.key();
    }
    return found;
}

QString described(const Texts &texts, const QStringList &keys)
{
    QString out;
    for (const QString &k : keys)
        out += QStringLiteral("\n%1: \"%2\"").arg(k, texts.value(k));
    return out;
}

// The texts the programme library gives the views.
QStringList libraryTexts(const Session &session, const Schedule &schedule = {})
{
    QStringList texts = SpeakerMessage::presets();
    texts << paceLine(session.pace());
    for (const Talk &t : session.programme().talks)
        texts << whyNotTaken(t);
    for (int i = 0; i < schedule.days.size(); ++i)
        texts << scheduleDayName(schedule.days.at(i), i);
    return texts;
}

// Visible labels and buttons cut off, and table headings or states wider
// than their columns.
QStringList cutIn(QWidget *window)
{
    QStringList cut;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || qobject_cast<QFileDialog *>(w->window()))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap()) {
            const QFontMetrics fm(l->font());
            const QStringList lines = l->text().split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                if (fm.horizontalAdvance(line) > l->contentsRect().width())
                    cut << QStringLiteral("%1: \"%2\" in %3 px").arg(whereIs(l), line).arg(l->contentsRect().width());
            }
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            if (b->sizeHint().width() > b->width())
                cut << QStringLiteral("%1: \"%2\" in %3 px").arg(whereIs(b), b->text()).arg(b->width());
        } else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->orientation() == Qt::Horizontal) {
            for (int c = 0; c < h->count(); ++c) {
                if (h->sectionSizeHint(c) > h->sectionSize(c))
                    cut << QStringLiteral("%1: heading %2 in %3 px").arg(whereIs(h)).arg(c).arg(h->sectionSize(c));
            }
        }
    }
    return cut;
}

// The widest text of each column of a table, against the column.
QStringList cutCells(QTableView *table, const QList<int> &columns)
{
    QStringList cut;
    const QFontMetrics fm(table->font());
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        for (int c : columns) {
            const QString text = table->model()->index(r, c).data().toString();
            // The cell's margins: the style's focus frame on each side.
            if (fm.horizontalAdvance(text) + 6 > table->columnWidth(c))
                cut << QStringLiteral("cell %1,%2 \"%3\" in %4 px").arg(r).arg(c).arg(text).arg(table->columnWidth(c));
        }
    }
    return cut;
}

QString lines(const QStringList &list)
{
    return QLatin1Char('\n') + list.join(QLatin1Char('\n'));
}

Schedule twoDays()
{
    QFile file(QStringLiteral(TAVRIN_FIXTURES "/two-days.xml"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no schedule fixture");
    return readScheduleXml(file.readAll()).schedule;
}

QScreen *screenOfSize(QSize size)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const auto it = std::find_if(screens.begin(), screens.end(), [&](QScreen *s) { return s->geometry().size() == size; });
    return it == screens.end() ? nullptr : *it;
}

enum Column { Code, Presenter, Title, PlannedStart, ActualStart, Planned, Actual, OverUnder, State };

// The room's window maximised on a screen, the sample session opened and
// the programme window shown from the menu.
struct Room : RoomFixture
{
    ProgrammeWindow *window = nullptr;

    void open(QScreen *screen)
    {
        Form1 &form = startRoom();
        form.setScreen(screen);
        form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        QTRY_COMPARE(form.frameGeometry().size(), screen->availableGeometry().size());
        startProgramme();
    }
    void startProgramme()
    {
        ProgrammeRoom &programme = attachProgramme();
        if (!programme.open(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-programme-sample.csv")))
            qFatal("the sample programme is not read");
        emit room().menu()->menu()->aboutToShow();
        action("ProgrammeWindowAction")->trigger();
        window = form().findChild<ProgrammeWindow *>(QStringLiteral("ProgrammeWindow"));
        if (!window)
            qFatal("no programme window");
    }
    Session &session() { return *programme().session(); }
    QTableView *table() { return window->findChild<QTableView *>(QStringLiteral("ProgrammeTable")); }
    QLabel *strip(const char *name) { return form().findChild<QLabel *>(QString::fromLatin1(name)); }
};

} // namespace

void TestProgrammeEnglish::englishThatFits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("full HD") << QSize(1920, 1080);
    QTest::newRow("the design's size") << QSize(632, 407);
}

// In English from the start, on each of the test's screens (see the
// screens' file beside this test): English wherever the program words a
// text, the programme's own contents as the file has them, times of day in
// 24-hour form, and every text whole in its widget.
void TestProgrammeEnglish::englishThatFits()
{
    QFETCH(QSize, screen);
    QScreen *on = screenOfSize(screen);
    QVERIFY2(on, "the test's screens are not set up");
    setInterfaceLanguage(Language::English);
    Room f;
    f.open(on);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));

    // Every state a row can tell: the first talk timed, the second cancelled,
    // the third timed next, the last current and held.
    QVERIFY(f.session().setCurrent(0));
    f.session().currentStarted();
    f.session().currentEnded(14 * 60 + 5);
    f.session().setCancelled(1, true);
    QVERIFY(f.session().setCurrent(2));
    const int last = int(f.session().programme().talks.size()) - 1;
    f.window->selectTalk(1); // "Restore talk" on the button
    QCOMPARE(f.window->findChild<QPushButton *>(QStringLiteral("CancelTalkButton"))->text(),
             QStringLiteral("Restore talk"));
    QCOMPARE(f.table()->model()->index(0, State).data().toString(), QStringLiteral("Done"));
    QCOMPARE(f.table()->model()->index(1, State).data().toString(), QStringLiteral("Cancelled"));
    QCOMPARE(f.table()->model()->index(2, State).data().toString(), QStringLiteral("Up next"));
    QCOMPARE(f.table()->model()->headerData(PlannedStart, Qt::Horizontal).toString(), QStringLiteral("Planned"));
    // Times of day as the programme prints them, not "1:15 PM".
    QCOMPARE(f.table()->model()->index(1, PlannedStart).data().toString(), QStringLiteral("13:15"));
    QCOMPARE(f.table()->model()->index(0, Actual).data().toString(), QStringLiteral("14:05"));
    QCOMPARE(f.table()->model()->index(0, OverUnder).data().toString(), QStringLiteral("−0:55"));
    // The programme's own words, untranslated.
    QCOMPARE(f.table()->model()->index(0, Presenter).data().toString(), f.session().programme().talks.at(0).presenter());

    const QStringList allowed = contentsOf(f.session().programme()) + libraryTexts(f.session());
    Texts texts = textsOf(f.window);
    texts.insert(textsOf(f.room().menu()->menu()));
    QStringList wrong = japaneseIn(texts, allowed);
    QVERIFY2(wrong.isEmpty(), qPrintable(described(texts, wrong)));
    QStringList cut = cutIn(f.window) + cutCells(f.table(), {PlannedStart, ActualStart, Planned, Actual, OverUnder, State});
    QVERIFY2(cut.isEmpty(), qPrintable(lines(cut)));

    // The strip: the last talk current, nothing after it, a message up. Its
    // lines of the program's own words are shown whole.
    QVERIFY(f.session().setCurrent(last));
    f.programme().message()->show(QStringLiteral("OK"));
    const Texts strip{{QStringLiteral("MessageShown"), ProgrammeStrip::messageLine(QStringLiteral("OK"))},
                      {QStringLiteral("ProgrammeNext"), QStringLiteral("Next: none (this is the last talk)")},
                      {QStringLiteral("ProgrammePace"), paceLine(f.session().pace())}};
    QCOMPARE(strip.value(QStringLiteral("MessageShown")), QStringLiteral("Shown to the speaker: OK"));
    int shown = 0;
    for (auto it = strip.cbegin(); it != strip.cend(); ++it) {
        QLabel *label = f.strip(qPrintable(it.key()));
        QVERIFY(label);
        if (label->isVisible()) {
            QCOMPARE(label->text(), it.value());
            ++shown;
        }
    }
    QVERIFY(shown >= 2);
    const QString current = f.strip("ProgrammeCurrent")->text();
    QVERIFY2(current.startsWith(QStringLiteral("Now: B-2-")), qPrintable(current));
    QVERIFY2(japaneseIn({{QStringLiteral("ProgrammeCurrent"), current}}, allowed).isEmpty(), qPrintable(current));

    // A step refused while the clock runs, told in the strip and the window.
    f.click("Command1");
    QVERIFY(!f.programme().previousTalk());
    QCOMPARE(f.window->status(), QStringLiteral("Reset first to change the talk"));
    QCOMPARE(f.strip("ProgrammeHint")->text(), QStringLiteral("Reset first to change the talk"));
    f.run(QStringLiteral("31"));

    // A file that cannot be read: the notice in English around the reader's
    // own reason.
    const QString missing = QDir(f.dir()).filePath(QStringLiteral("none.csv"));
    QVERIFY(!f.programme().open(missing));
    auto *notice = f.form().findChild<QMessageBox *>(QStringLiteral("ProgrammeNotice"));
    QVERIFY(notice);
    QVERIFY2(notice->text().startsWith(QStringLiteral("The programme could not be read.\n")), qPrintable(notice->text()));
    QVERIFY(notice->text().endsWith(QStringLiteral("The programme opened before stays in use.")));
    wrong = japaneseIn({{QStringLiteral("ProgrammeNotice"), notice->text()}}, {readProgrammeFile(missing).error});
    QVERIFY2(wrong.isEmpty(), qPrintable(notice->text()));
    notice->close();

    // The schedule dialog, where the room places it on this screen.
    QVERIFY(f.programme().open(QStringLiteral(TAVRIN_FIXTURES "/two-days.xml")));
    auto *dialog = f.form().findChild<ScheduleDialog *>(QStringLiteral("ScheduleDialog"));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const Schedule schedule = twoDays();
    texts = textsOf(dialog);
    wrong = japaneseIn(texts, contentsOf(schedule) + libraryTexts(f.session(), schedule));
    QVERIFY2(wrong.isEmpty(), qPrintable(described(texts, wrong)));
    QCOMPARE(texts.value(QStringLiteral("ScheduleDialog/ScheduleSession/0")), QStringLiteral("Session 1 (9:00–9:56)"));
    cut = cutIn(dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(lines(cut)));
    dialog->close();
}

// Everything of the programme open and shown in Japanese while a talk is
// timed, then the language switched both ways: each text in English, the
// status line and the message as they were, then all of it back to the
// very Japanese it was; the clock goes on as it was.
void TestProgrammeEnglish::switchWhileShown()
{
    Room f;
    Form1 &form = f.startRoom();
    f.startProgramme();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    f.session().setCancelled(3, true);
    f.window->selectTalk(3);
    f.window->showStatus(QStringLiteral("講演の状態を確かめてください"));
    const QString sent = SpeakerMessage::presets().at(0); // sent in Japanese, it stays so
    f.programme().message()->show(sent);
    f.room().speaker()->setOpen(true);
    SpeakerScreen *speaker = f.room().speaker()->view();
    QVERIFY(speaker);
    QLabel *talkLine = speaker->findChild<QLabel *>(QStringLiteral("SpeakerTalk"));
    QVERIFY(talkLine);

    // The schedule dialog of the fixture's schedule, the free message's
    // window and both file dialogs, open beside the rest.
    const Schedule schedule = twoDays();
    auto *dialog = new ScheduleDialog(schedule, 20, &form);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    f.action("SpeakerMessageFreeAction")->trigger();
    f.action("OpenProgrammeAction")->trigger();
    QTest::mouseClick(f.window->findChild<QPushButton *>(QStringLiteral("SaveProgrammeButton")), Qt::LeftButton);
    const QList<QWidget *> windows{f.window, dialog,
                                   form.findChild<QDialog *>(QStringLiteral("SpeakerMessageDialog")),
                                   form.findChild<QFileDialog *>(QStringLiteral("ProgrammeFileDialog")),
                                   f.window->findChild<QFileDialog *>(QStringLiteral("ProgrammeSaveDialog"))};
    QVERIFY(!windows.contains(nullptr));
    const auto everything = [&] {
        Texts texts = textsOf(f.room().menu()->menu());
        for (QWidget *w : windows)
            texts.insert(textsOf(w));
        for (const char *name : {"MessageShown", "ProgrammeCurrent", "ProgrammeNext", "ProgrammePace"})
            texts[QString::fromLatin1(name)] = f.strip(name)->text();
        texts[QStringLiteral("SpeakerTalk")] = talkLine->text();
        return texts;
    };
    f.click("Command1"); // the talk is timed
    const QString minutes = f.text("Text1");
    const Texts japanese = everything();
    QVERIFY(japanese.value(QStringLiteral("ProgrammeNext")).startsWith(QStringLiteral("次：")));

    setInterfaceLanguage(Language::English);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const Texts english = everything();
    QCOMPARE(english.keys(), japanese.keys());
    // What stays in Japanese: what was told and sent before the switch, and
    // what the chair's files hold.
    const QString status = QStringLiteral("ProgrammeWindowStatus");
    const auto key = [&](const QString &name) {
        const QStringList keys = english.keys();
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const QString &k) { return k.endsWith(QLatin1Char('/') + name); });
        return it == keys.end() ? name : *it;
    };
    QCOMPARE(english.value(key(status)), japanese.value(key(status)));
    const QStringList allowed = contentsOf(f.session().programme()) + contentsOf(schedule)
        + libraryTexts(f.session(), schedule) + QStringList{japanese.value(key(status)), sent};
    const QStringList wrong = japaneseIn(english, allowed);
    QVERIFY2(wrong.isEmpty(), qPrintable(described(english, wrong)));
    // Worded again, not emptied.
    const QStringList worded = japaneseIn(japanese, allowed);
    QVERIFY(worded.size() > 40);
    for (const QString &k : worded)
        QVERIFY2(!english.value(k).isEmpty(), qPrintable(k));
    QCOMPARE(english.value(key(QStringLiteral("CancelTalkButton"))), QStringLiteral("Restore talk"));
    // The dialogs' buttons say what they do, as in Japanese, not Qt's "OK".
    QCOMPARE(english.value(key(QStringLiteral("ScheduleLoad"))), QStringLiteral("Load"));
    QCOMPARE(english.value(key(QStringLiteral("SpeakerMessageShow"))), QStringLiteral("Show"));
    QCOMPARE(english.value(QStringLiteral("MessageShown")), ProgrammeStrip::messageLine(sent));
    QCOMPARE(talkLine->text(), SpeakerProgramme::talkLine(f.session().face().current));
    QCOMPARE(f.text("Text1"), minutes);
    QCOMPARE(form.clockSource()->face().run, RunState::Running);

    setInterfaceLanguage(Language::Japanese);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const Texts again = everything();
    QStringList changed;
    for (auto it = japanese.cbegin(); it != japanese.cend(); ++it) {
        if (again.value(it.key()) != it.value())
            changed << QStringLiteral("%1: \"%2\" became \"%3\"").arg(it.key(), it.value(), again.value(it.key()));
    }
    QVERIFY2(changed.isEmpty(), qPrintable(lines(changed)));
    QCOMPARE(form.clockSource()->face().run, RunState::Running);
    for (QWidget *w : windows)
        w->close();
}

QTEST_MAIN(TestProgrammeEnglish)
#include "tst_programmeenglish.moc"
