/*
 * Checks which language Qt's own widgets speak: English while no usable catalogue is found,
 * Japanese once the program has prepared itself. qtTextsOf builds the real widget for a Place and
 * collects its captions, while installQtTexts and qtTextBeforeApplication are called directly with
 * folders that hold a catalogue or lack one. The tests share one application object and depend on
 * the order of the slots: prepareApplication is first called by the last test's data slot, so the
 * slots before it must leave no translator behind.
 */
#include "formfixture.h"

#include "application.h"
#include "helpviewer.h"
#include "qttexts.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

namespace {

enum class Place { MinuteBox, HelpViewer, StandardButtons };

// The texts Qt gives the place, without the separators and the shortcuts
// shown after a tab.
QStringList qtTextsOf(Place place, const QString &folder)
{
    QStringList texts;
    // An action's text may carry its shortcut after a tab, so section 0 of "&Undo\tCtrl+Z" is
    // "&Undo"; a text with no tab comes back whole.
    auto add = [&texts](QWidget *menu) {
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0);
    };
    switch (place) {
    case Place::MinuteBox: {
        FormFixture f;
        f.start();
        // createStandardContextMenu hands the menu to its caller, so the unique_ptr frees it;
        // declared after the fixture, it goes before the line edit it acts on.
        std::unique_ptr<QMenu> menu(f.find<QLineEdit>("Text1")->createStandardContextMenu());
        add(menu.get());
        break;
    }
    case Place::HelpViewer: {
        const QString page = folder + QStringLiteral("/help.htm");
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly) || file.write("<p>ベルの鳴らし方</p>") < 0)
            qFatal("cannot write %s", qPrintable(page));
        // Flushes the page to disk; showFile opens it by its path while this QFile is still in
        // scope.
        file.close();
        HelpViewer viewer;
        viewer.showFile(page);
        viewer.selectAll();
        std::unique_ptr<QMenu> menu(viewer.createStandardContextMenu());
        add(menu.get());
        break;
    }
    case Place::StandardButtons: {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
        for (QAbstractButton *b : box.buttons())
            texts << b->text();
        break;
    }
    }
    // The order of the buttons follows the platform's layout, so the texts are compared sorted;
    // qtTextsAreJapanese sorts its expected list the same way.
    texts.sort();
    return texts;
}

int translators()
{
    return qApp->findChildren<QTranslator *>().size();
}

} // namespace

Q_DECLARE_METATYPE(Place)

class TestQtTexts : public QObject
{
    Q_OBJECT

private slots:
    // These run before the program's own set-up has put Japanese in place.
    void missingCatalogueLeavesQtsEnglish_data();
    void missingCatalogueLeavesQtsEnglish();
    void timerRunsWithQtsEnglish();
    void commandLineMessages_data();
    void commandLineMessages();
    // The program's set-up, then what Qt shows.
    void qtTextsAreJapanese_data();
    void qtTextsAreJapanese();

private:
    // Shared by the tests, so the folder names must not collide: "empty" and "broken" are made,
    // "gone" has to stay unmade.
    QTemporaryDir m_dir;
};

void TestQtTexts::missingCatalogueLeavesQtsEnglish_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("made");           // the folder is made
    QTest::addColumn<QByteArray>("catalogue"); // written there as qtbase_ja.qm; null: none

    QTest::newRow("empty folder") << "ja" << m_dir.filePath(QStringLiteral("empty")) << true << QByteArray();
    QTest::newRow("no such folder") << "ja" << m_dir.filePath(QStringLiteral("gone/translations")) << false
                                    << QByteArray();
    QTest::newRow("not a catalogue") << "ja" << m_dir.filePath(QStringLiteral("broken")) << true
                                     << QByteArray("not a Qt catalogue\n");
    // Qt's real folder, so nothing is made or written there; the lookup has to fail on the
    // language alone.
    QTest::newRow("language Qt has no catalogue for") << "xx" << qtTranslationsFolder() << false << QByteArray();
}

void TestQtTexts::missingCatalogueLeavesQtsEnglish()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(bool, made);
    QFETCH(QByteArray, catalogue);
    if (made)
        QVERIFY(QDir().mkpath(folder));
    // A null array means no file, unlike an empty one. The file closes at the end of this block,
    // before installQtTexts looks for it.
    if (!catalogue.isNull()) {
        QFile file(folder + QStringLiteral("/qtbase_ja.qm"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(catalogue), catalogue.size());
    }

    QVERIFY(!installQtTexts(language, folder));
    QCOMPARE(translators(), 0);
    QVERIFY(qtTextsOf(Place::MinuteBox, m_dir.path()).contains(QStringLiteral("&Undo")));
}

// The program's own captions do not come from Qt's catalogue: after the failed install, Command1
// still turns to its reset caption when clicked, and Command3 to its continue caption.
void TestQtTexts::timerRunsWithQtsEnglish()
{
    QVERIFY(!installQtTexts(QStringLiteral("ja"), m_dir.filePath(QStringLiteral("gone/translations"))));
    FormFixture f;
    f.start();
    QTest::mouseClick(f.find<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(f.text("Command1"), QStringLiteral("リセット"));
    QTest::mouseClick(f.find<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(f.text("Command3"), QStringLiteral("継続"));
}

void TestQtTexts::commandLineMessages_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("withCatalogue");
    QTest::addColumn<QString>("shown");

    // The template as Qt has it in its source; with "--programme" for %1 it gives the first row's
    // English, and the same value goes into the Japanese.
    const QByteArray missing = "Missing value after '%1'.";
    QTest::newRow("missing value") << "Missing value after '--programme'." << missing << true
                                   << "'--programme' の後の値が欠けています。";
    QTest::newRow("unexpected value") << "Unexpected value after '--version'."
                                      << QByteArray("Unexpected value after '%1'.") << true
                                      << "'--version' の後が予期せぬ値です。";
    QTest::newRow("a text not made from the source is left") << "Unknown option 'x'." << missing << true
                                                             << "Unknown option 'x'.";
    // Begins like the template, but " Extra" follows where the template ends, so it is no match
    // and must come back unchanged.
    QTest::newRow("source's words around another text") << "Missing value after '--a'. Extra" << missing
                                                        << true << "Missing value after '--a'. Extra";
    QTest::newRow("no catalogue keeps Qt's English") << "Missing value after '--programme'." << missing << false
                                                     << "Missing value after '--programme'.";
}

void TestQtTexts::commandLineMessages()
{
    QFETCH(QString, english);
    QFETCH(QByteArray, source);
    QFETCH(bool, withCatalogue);
    QFETCH(QString, shown);
    const QString folder = withCatalogue ? qtTranslationsFolder() : m_dir.filePath(QStringLiteral("gone"));
    QCOMPARE(qtTextBeforeApplication(english, "QCommandLineParser", source.constData(), QStringLiteral("ja"), folder),
             shown);
}

void TestQtTexts::qtTextsAreJapanese_data()
{
    // Qt Test calls a data slot right before its own test, so Japanese arrives after the slots
    // above have run and before the first row here.
    prepareApplication();

    QTest::addColumn<Place>("place");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("minute box's edit menu")
        << Place::MinuteBox
        << QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除",
                       "すべてを選択"};
    QTest::newRow("help viewer's menu") << Place::HelpViewer << QStringList{"コピー(&C)", "リンクの場所をコピー(&L)", "すべてを選択"};
    QTest::newRow("standard buttons") << Place::StandardButtons
                                      << QStringList{"OK", "キャンセル", "はい(&Y)", "いいえ(&N)"};
}

void TestQtTexts::qtTextsAreJapanese()
{
    QFETCH(Place, place);
    QFETCH(QStringList, texts);
    texts.sort();
    QCOMPARE(qtTextsOf(place, m_dir.path()), texts);
}

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
