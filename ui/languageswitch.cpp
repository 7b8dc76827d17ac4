/*
 * Builds the language submenu and carries out a choice made in it. The check marks hold no state
 * of their own: refreshMenu reads them back from the language in force, on each change and each
 * time the submenu opens. addMenuEntries must run first, as it creates the two actions refreshMenu
 * marks.
 */
#include "languageswitch.h"

#include "conferenceroom.h"
#include "options.h"

#include <QActionGroup>
#include <QMenu>

LanguageSwitch::LanguageSwitch(ConferenceRoom *room, QObject *parent)
    : QObject(parent)
    , m_room(room)
{
}

void LanguageSwitch::addMenuEntries(QMenu *menu)
{
    menu->addSeparator();
    QMenu *languages = menu->addMenu(QStringLiteral("表示言語 / Language"));
    languages->setObjectName(QStringLiteral("LanguageMenu"));
    auto *group = new QActionGroup(languages);
    const auto entry = [&](const QString &text, const char *name, Language language) {
        QAction *a = languages->addAction(text, this, [this, language] { choose(language); });
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    m_japanese = entry(QStringLiteral("日本語"), "LanguageJapaneseAction", Language::Japanese);
    m_english = entry(QStringLiteral("English"), "LanguageEnglishAction", Language::English);
    connect(languages, &QMenu::aboutToShow, this, &LanguageSwitch::refreshMenu);
    connect(languageNotifier(), &LanguageNotifier::changed, this, &LanguageSwitch::refreshMenu);
    refreshMenu();
}

void LanguageSwitch::choose(Language language)
{
    // Set before remember, so that whatever the room reports about the write is already in the new
    // language.
    setInterfaceLanguage(language);
    m_room->remember(OptionKey::Language, languageCode(language));
}

// setChecked emits toggled, not triggered, so moving the marks does not run choose again.
void LanguageSwitch::refreshMenu()
{
    const bool english = interfaceLanguage() == Language::English;
    m_japanese->setChecked(!english);
    m_english->setChecked(english);
}
