#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The language of the interface: Japanese, the program's own, or English
// for chairs and speakers who read no Japanese.
//
// Every text the program shows is written in Japanese in the source, inside
// tr() / QCoreApplication::translate() / QT_TRANSLATE_NOOP(). Japanese needs
// no catalogue: the source text is shown as it stands. English comes from the
// catalogues "<library>_en.qm" that CMake builds from translations/*.ts and
// embeds under ":/i18n" in the binary (the program or a plug-in) that links
// the library.
enum class Language { Japanese, English };

// "ja" or "en", as kept in the options file and given to --language.
QString languageCode(Language language);
std::optional<Language> languageFromCode(const QString &code);

// Which language the desktop asks for: the first of LANGUAGE (its first
// entry), LC_ALL, LC_MESSAGES and LANG that is set. Japanese for "ja...",
// nothing for "C" / "POSIX" (no language asked for), English for any other
// language, since a reader of that language reads English rather than
// Japanese. variable() gives the environment's value (empty when unset).
std::optional<Language> languageOfEnvironment(const std::function<QString(const char *)> &variable);
std::optional<Language> languageOfEnvironment();

// The rule at start-up, in this order:
//  1. what the chair chose and the options file keeps ([interface] language);
//  2. Japanese when this folder already holds "Tavrin.cfg": the timer has
//     been used here in Japanese, and a Japanese chair on an English desktop
//     keeps it so;
//  3. the desktop's language (above);
//  4. Japanese.
struct LanguageChoice
{
    enum Source { Chosen, UsedBefore, Desktop, Default };
    Language language = Language::Japanese;
    Source source = Default;
};
LanguageChoice chooseLanguage(std::optional<Language> chosen, bool usedBefore, std::optional<Language> desktop);

// The language shown now; Japanese until setInterfaceLanguage() says else.
Language interfaceLanguage();

// Installs the catalogues of the language on the application (the program's
// own and Qt's, see qttexts.h) and removes those of the other. Qt then sends
// every widget a QEvent::LanguageChange, and languageNotifier() emits
// changed(). Needs the application object.
void setInterfaceLanguage(Language language);

// A plug-in loaded since the language was set brings catalogues of its own
// under ":/i18n": this installs the ones not installed yet.
void refreshInterfaceTexts();

// Where a person reads a date, a time or a number: the desktop's own
// conventions when the desktop speaks the interface's language, else that
// language's (QLocale(QLocale::English) / QLocale(QLocale::Japanese)).
// Files never use this: they keep one fixed format.
QLocale interfaceLocale();

// Emits changed() after the interface's language changed. For objects that
// are no widgets (menus' owners, helpers that set texts on widgets of
// others): connect to it and set the texts again.
class LanguageNotifier : public QObject
{
    Q_OBJECT

signals:
    void changed(Language language);
};
LanguageNotifier *languageNotifier();
