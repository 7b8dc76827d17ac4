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

// The language shown, kept on the application object: a plug-in links a copy
// of this library of its own (its symbols stay its own), and reads the
// language its program set from there.
const char *const LanguageProperty = "tavrinInterfaceLanguage";

class ChangeWatch : public QObject
{
public:
    explicit ChangeWatch(LanguageNotifier *notifier) : QObject(notifier), m_notifier(notifier) {}

    Language told = Language::Japanese;

    // Qt tells the application of every catalogue installed or removed; once
    // they are all in place (the next turn of the event loop), this copy's
    // notifier says so, unless it already has.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance() && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_queued = false;
                tell();
            }, Qt::QueuedConnection);
        }
        return false;
    }

    void tell()
    {
        const Language now = interfaceLanguage();
        if (now == told)
            return;
        told = now;
        emit m_notifier->changed(now);
    }

private:
    LanguageNotifier *m_notifier;
    bool m_queued = false;
};

ChangeWatch *watchOf(LanguageNotifier *notifier)
{
    static ChangeWatch *watch = nullptr;
    QCoreApplication *app = QCoreApplication::instance();
    if (!watch && app) {
        watch = new ChangeWatch(notifier);
        watch->told = interfaceLanguage();
        app->installEventFilter(watch);
    }
    return watch;
}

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
    const QCoreApplication *app = QCoreApplication::instance();
    const QVariant code = app ? app->property(LanguageProperty) : QVariant();
    return languageFromCode(code.toString()).value_or(Language::Japanese);
}

void setInterfaceLanguage(Language language)
{
    Installed &state = installed();
    if (state.set && state.language == language)
        return;
    removeAll(state);
    state.language = language;
    state.set = true;
    QCoreApplication::instance()->setProperty(LanguageProperty, languageCode(language));
    installOwn(state);
    // Qt's texts in Japanese from its catalogue; in English they are Qt's own.
    if (language == Language::Japanese)
        state.qt = installQtTexts(languageCode(language));
    // Installing or removing a catalogue has sent every widget a
    // QEvent::LanguageChange; objects of this copy hear it now, those of a
    // plug-in's copy on the next turn of the event loop.
    LanguageNotifier *notifier = languageNotifier();
    if (ChangeWatch *watch = watchOf(notifier))
        watch->told = language;
    emit notifier->changed(language);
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
    watchOf(&notifier);
    return &notifier;
}
