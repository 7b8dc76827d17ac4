#include "language.h"

#include "qttexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The catalogues of this program under ":/i18n", one per library.
const QString OwnTexts = QStringLiteral(":/i18n");

struct Installed
{
    Language language = Language::Japanese;
    bool set = false;
    // The program's own catalogues, by file name, and Qt's.
    std::vector<std::pair<QString, std::unique_ptr<QTranslator>>> own;
    std::unique_ptr<QTranslator> qt;
};

Installed &installed()
{
    static Installed state;
    return state;
}

QString suffixOf(Language language)
{
    return QStringLiteral("_%1.qm").arg(languageCode(language));
}

// True when it removed one.
bool removeAll(Installed &state)
{
    const bool any = !state.own.empty() || state.qt;
    for (auto &entry : state.own)
        QCoreApplication::removeTranslator(entry.second.get());
    state.own.clear();
    if (state.qt)
        QCoreApplication::removeTranslator(state.qt.get());
    state.qt.reset();
    return any;
}

// Installs the catalogues of the language under ":/i18n" not installed yet;
// true when it installed one.
bool installOwn(Installed &state)
{
    if (state.language == Language::Japanese)
        return false;
    bool any = false;
    const QStringList names = QDir(OwnTexts).entryList({QLatin1Char('*') + suffixOf(state.language)}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const bool known = std::any_of(state.own.begin(), state.own.end(), [&](const auto &e) { return e.first == name; });
        if (known)
            continue;
        auto catalogue = std::make_unique<QTranslator>();
        if (!catalogue->load(OwnTexts + QLatin1Char('/') + name))
            continue;
        QCoreApplication::installTranslator(catalogue.get());
        state.own.emplace_back(name, std::move(catalogue));
        any = true;
    }
    return any;
}

} // namespace

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

std::optional<Language> languageFromCode(const QString &code)
{
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("ja"))
        return Language::Japanese;
    if (c == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

std::optional<Language> languageOfEnvironment(const std::function<QString(const char *)> &variable)
{
    QString asked = variable("LANGUAGE").section(QLatin1Char(':'), 0, 0).trimmed();
    // gettext reads LANGUAGE only when the locale is not "C"; LANGUAGE alone
    // still says which language the person reads.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!asked.isEmpty())
            break;
        asked = variable(name).trimmed();
    }
    if (asked.isEmpty())
        return std::nullopt;
    // "ja_JP.UTF-8", "ja_JP@..." -> "ja"
    const QString language = asked.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0)
                                 .section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (language == QLatin1String("c") || language == QLatin1String("posix") || language.isEmpty())
        return std::nullopt;
    return language == QLatin1String("ja") ? Language::Japanese : Language::English;
}

std::optional<Language> languageOfEnvironment()
{
    return languageOfEnvironment([](const char *name) { return qEnvironmentVariable(name); });
}

LanguageChoice chooseLanguage(std::optional<Language> chosen, bool usedBefore, std::optional<Language> desktop)
{
    if (chosen)
        return {*chosen, LanguageChoice::Chosen};
    if (usedBefore)
        return {Language::Japanese, LanguageChoice::UsedBefore};
    if (desktop)
        return {*desktop, LanguageChoice::Desktop};
    return {Language::Japanese, LanguageChoice::Default};
}

Language interfaceLanguage()
{
    return installed().language;
}

void setInterfaceLanguage(Language language)
{
    Installed &state = installed();
    if (state.set && state.language == language)
        return;
    removeAll(state);
    state.language = language;
    state.set = true;
    installOwn(state);
    // Qt's texts in Japanese from its catalogue; in English they are Qt's own.
    if (language == Language::Japanese)
        state.qt = installQtTexts(languageCode(language));
    // Installing or removing a catalogue has sent every widget a
    // QEvent::LanguageChange.
    emit languageNotifier()->changed(language);
}

void refreshInterfaceTexts()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { refreshInterfaceTexts(); }, Qt::QueuedConnection);
        return;
    }
    if (installOwn(installed()))
        emit languageNotifier()->changed(installed().language);
}

QLocale interfaceLocale()
{
    const QLocale::Language wanted = interfaceLanguage() == Language::English ? QLocale::English : QLocale::Japanese;
    const QLocale desktop = QLocale::system();
    return desktop.language() == wanted ? desktop : QLocale(wanted);
}

LanguageNotifier *languageNotifier()
{
    static LanguageNotifier notifier;
    return &notifier;
}
