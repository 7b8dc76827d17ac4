/*
 * Checks how the interface language is found in environment variables, weighed against an earlier
 * choice, kept in the options file and switched at run time. The first three tests run once per
 * row of their _data functions and get their input from the row, or from a file written to a
 * temporary folder. The last two change state that the whole process shares: the current language,
 * the installed catalogues and an application property. Both therefore set Japanese before they
 * check any text, whatever ran before them.
 */
#include "language.h"
#include "options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <map>

namespace {

// A text of this library's own catalogue, and its English.
const char *const Context = "QtTexts";
// Doubles as the lookup key, so it must equal the catalogue's source text exactly. After any
// change on one side only, translate() finds no entry and returns this Japanese text even in
// English.
const char *const Japanese = "Qt の訳 %1.qm を %2 から読み込めないため、Qt の標準の文言（ボタン、メニュー）は英語で表示されます。";

// Looks the text up afresh on each call, so the answer follows the catalogues installed at that
// moment. Where none has an entry, the Japanese source comes back unchanged.
QString shown()
{
    return QCoreApplication::translate(Context, Japanese);
}

} // namespace

using Environment = std::map<QString, QString>;
// The alias is needed because a macro would take the comma in std::map<QString, QString> as the
// end of its argument.
Q_DECLARE_METATYPE(Environment)
Q_DECLARE_METATYPE(std::optional<Language>)

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a test with its rows by name: the function ending in _data runs first and fills
    // the table that QFETCH reads.
    void desktopLanguage_data();
    void desktopLanguage();
    void startRule_data();
    void startRule();
    void optionsFileKeepsTheChoice_data();
    void optionsFileKeepsTheChoice();
    void switchesCataloguesBothWays();
    void aPluginsCopyHearsTheSwitch();
};

void TestLanguage::desktopLanguage_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<std::optional<Language>>("expected");
    // An empty optional means that the environment asks for no language, which differs from asking
    // for one that the interface lacks: C.UTF-8 gives nothing, de_DE.UTF-8 gives English.
    const std::optional<Language> none;
    QTest::newRow("nothing set") << Environment{} << none;
    QTest::newRow("C locale") << Environment{{"LANG", "C.UTF-8"}} << none;
    QTest::newRow("POSIX") << Environment{{"LC_ALL", "POSIX"}} << none;
    QTest::newRow("Japanese desktop") << Environment{{"LANG", "ja_JP.UTF-8"}} << std::optional(Language::Japanese);
    QTest::newRow("English desktop") << Environment{{"LANG", "en_US.UTF-8"}} << std::optional(Language::English);
    QTest::newRow("German desktop reads English") << Environment{{"LANG", "de_DE.UTF-8"}} << std::optional(Language::English);
    QTest::newRow("LANGUAGE's first entry wins") << Environment{{"LANGUAGE", "ja:en"}, {"LANG", "en_GB.UTF-8"}}
                                                 << std::optional(Language::Japanese);
    QTest::newRow("LC_ALL before LANG") << Environment{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}
                                        << std::optional(Language::English);
    QTest::newRow("LC_MESSAGES before LANG") << Environment{{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_US.UTF-8"}}
                                             << std::optional(Language::Japanese);
    QTest::newRow("modifier") << Environment{{"LANG", "ja_JP@cjknarrow"}} << std::optional(Language::Japanese);
}

void TestLanguage::desktopLanguage()
{
    QFETCH(Environment, environment);
    QFETCH(std::optional<Language>, expected);
    // The lookup reads the row's map instead of the real environment, so the desktop the test runs
    // on can't change the result. A variable missing from the row reads as a null string.
    const auto got = languageOfEnvironment([&](const char *name) {
        const auto it = environment.find(QString::fromLatin1(name));
        return it == environment.end() ? QString() : it->second;
    });
    // QCOMPARE leaves the function when it fails, so past this line both optionals hold a value or
    // neither does, and both can be dereferenced below.
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*got, *expected);
}

void TestLanguage::startRule_data()
{
    QTest::addColumn<std::optional<Language>>("chosen");
    QTest::addColumn<bool>("usedBefore");
    QTest::addColumn<std::optional<Language>>("desktop");
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("source");
    const std::optional<Language> none;
    const auto en = std::optional(Language::English);
    const auto ja = std::optional(Language::Japanese);
    // The rows fix the order of precedence: an explicit choice first, then earlier use, then the
    // desktop, then Japanese as the default. Here English wins although both earlier use and the
    // desktop speak for Japanese.
    QTest::newRow("chosen English on a Japanese desktop") << en << true << ja << Language::English << int(LanguageChoice::Chosen);
    QTest::newRow("chosen Japanese on an English desktop") << ja << false << en << Language::Japanese << int(LanguageChoice::Chosen);
    QTest::newRow("used before, English desktop: stays Japanese")
        << none << true << en << Language::Japanese << int(LanguageChoice::UsedBefore);
    QTest::newRow("first start on an English desktop") << none << false << en << Language::English << int(LanguageChoice::Desktop);
    QTest::newRow("first start, no language asked") << none << false << none << Language::Japanese << int(LanguageChoice::Default);
}

void TestLanguage::startRule()
{
    QFETCH(std::optional<Language>, chosen);
    QFETCH(bool, usedBefore);
    QFETCH(std::optional<Language>, desktop);
    QFETCH(Language, language);
    QFETCH(int, source);
    const LanguageChoice c = chooseLanguage(chosen, usedBefore, desktop);
    QCOMPARE(c.language, language);
    QCOMPARE(int(c.source), source);
}

void TestLanguage::optionsFileKeepsTheChoice_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("problem");
    QTest::newRow("English") << QByteArray("[interface]\nlanguage=en\n") << "en" << false;
    QTest::newRow("Japanese") << QByteArray("[interface]\nlanguage=ja\n") << "ja" << false;
    QTest::newRow("not said") << QByteArray("[window]\nfullscreen=true\n") << "" << false;
    // A refused value leaves the language empty, just as a missing key does; only the problem text
    // tells the two apart.
    QTest::newRow("unknown language is refused") << QByteArray("[interface]\nlanguage=fr\n") << "" << true;
}

void TestLanguage::optionsFileKeepsTheChoice()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    QFETCH(bool, problem);
    QTemporaryDir dir;
    QFile f(dir.filePath(OptionsFileName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    // Closing flushes the buffered bytes, so load() finds the whole file on disk.
    f.close();
    const OptionsLoad load = OptionsFile(dir.path()).load();
    QCOMPARE(load.options.language, language);
    QCOMPARE(!load.problem.isEmpty(), problem);
    if (problem)
        QVERIFY2(load.problem.contains(OptionKey::Language), qPrintable(load.problem));

    // Written and read back, keeping what else the file holds.
    QVERIFY(OptionsFile(dir.path()).write(OptionKey::Language, QStringLiteral("en")).ok);
    // A new OptionsFile reads the value back, so it can't come from a member of the object that
    // wrote it. In the row with "fr" this also shows that writing replaces a refused value.
    QCOMPARE(OptionsFile(dir.path()).load().options.language, QStringLiteral("en"));
}

void TestLanguage::switchesCataloguesBothWays()
{
    QVERIFY(QFile::exists(QStringLiteral(":/i18n/language_en.qm")));
    // Whether the first switch below signals depends on the language in force before it, so the
    // test compares later counts with one taken midway instead of expecting a fixed total.
    QSignalSpy changed(languageNotifier(), &LanguageNotifier::changed);

    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(interfaceLanguage(), Language::Japanese);
    QCOMPARE(shown(), QString::fromUtf8(Japanese));

    setInterfaceLanguage(Language::English);
    QCOMPARE(interfaceLanguage(), Language::English);
    QVERIFY2(shown().startsWith(QStringLiteral("Qt's translation")), qPrintable(shown()));
    QCOMPARE(interfaceLocale().language(), QLocale::English);
    // Once more changes nothing.
    const int signals_ = changed.size();
    setInterfaceLanguage(Language::English);
    QCOMPARE(changed.size(), signals_);

    setInterfaceLanguage(Language::Japanese);
    QCOMPARE(shown(), QString::fromUtf8(Japanese));
    QCOMPARE(interfaceLocale().language(), QLocale::Japanese);
    // Exactly one more than before the repeated English call: the repeat added nothing and the
    // switch back to Japanese added one.
    QCOMPARE(changed.size(), signals_ + 1);
}

// A plug-in links a library of its own: its notifier is not the one
// setInterfaceLanguage() emits, and hears the switch from the catalogues Qt
// says were installed, with the language read from the application.
void TestLanguage::aPluginsCopyHearsTheSwitch()
{
    setInterfaceLanguage(Language::Japanese);
    QSignalSpy changed(languageNotifier(), &LanguageNotifier::changed);
    // What the program's own copy does, without this copy's knowing.
    qApp->setProperty("tavrinInterfaceLanguage", QStringLiteral("en"));
    // Must outlive its installation. It is taken out again below, and if a check fails earlier,
    // the QTranslator destructor removes it from the application.
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/i18n/language_en.qm")));
    // The property is set before this call because installing is what announces the change; a
    // listener reading the language then must already find "en".
    QCoreApplication::installTranslator(&catalogue);
    QCOMPARE(interfaceLanguage(), Language::English);
    // wait() counts only signals that arrive while it waits, so the notifier has to emit from the
    // event loop and not from within installTranslator().
    QVERIFY(changed.wait(2000));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<Language>(), Language::English);
    QCOMPARE(shown().left(16), QStringLiteral("Qt's translation"));

    // Same order on the way back: first the property, then the catalogue change that makes the
    // notifier look at it.
    qApp->setProperty("tavrinInterfaceLanguage", QStringLiteral("ja"));
    QCoreApplication::removeTranslator(&catalogue);
    QVERIFY(changed.wait(2000));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).value<Language>(), Language::Japanese);
}

// Creates a QCoreApplication without a GUI, so no display is needed. The translators, the
// application property and the waiting event loop all depend on that object.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
