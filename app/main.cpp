#include "application.h"
#include "commandline.h"
#include "conferenceswitch.h"
#include "conferenceroom.h"
#include "form1.h"
#include "options.h"
#include "helppart.h"
#include "languageswitch.h"
#include "plugins.h"
#include "programmeroom.h"
#include "roommenu.h"
#include "webswitch.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// This process was started to show the help: the viewer is in its plug-in.
int showHelp(const QString &helpFile, Language language)
{
    QString why;
    if (const auto run = plugins::entryAs<RunHelpViewer>(HelpPluginName, HelpViewerEntry, &why))
        return run(helpFile, language);
    const QString message = QCoreApplication::translate("Help", "ヘルプを表示できませんでした。%1").arg(why);
    std::fprintf(stderr, "tavrin: %s\n", qPrintable(message));
    QMessageBox::warning(nullptr, QCoreApplication::translate("Help", "Tavrin ヘルプ"), message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tavrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
    // The language is known before the command line is read, so that its
    // help and messages speak it: --language for this run wins over the rule.
    const QStringList arguments = argumentsOf(argc, argv);
    const std::optional<Language> asked = languageOfArguments(arguments);
    const LanguageChoice language = asked ? LanguageChoice{*asked, LanguageChoice::Chosen}
                                    : opensOverviewAlone(arguments)
                                        ? chooseLanguage(std::nullopt, false, languageOfEnvironment())
                                        : startLanguage(QDir::currentPath());
    const Launch launch = parseCommandLine(arguments, language.language);
    QApplication app(argc, argv);
    prepareApplication(language.language);
    if (!launch.helpFile.isEmpty())
        return showHelp(launch.helpFile, language.language);
    // The organisers' screen: the overview alone, with no timer and none of its files.
    if (!launch.overview.isEmpty())
        return runOverviewAlone(launch.overview);
    const QString startDirectory = QDir::currentPath();
    // The desktop's English at a first start is kept: once "Tavrin.cfg" is
    // there, the rule would otherwise turn the next start Japanese. A run
    // with --language took no language from the desktop and keeps nothing.
    if (language.source == LanguageChoice::Desktop && language.language == Language::English)
        OptionsFile(startDirectory).write(OptionKey::Language, languageCode(Language::English));
    Form1 form;
    ConferenceRoom room(&form, startDirectory);
    ProgrammeRoom programme(&form, &room, startDirectory);
    WebSwitch web(&form, startDirectory);
    web.attachProgramme(programme.session(), programme.message(), [&programme] { return programme.nextTalk(); });
    web.addMenuEntries(room.menu()->menu());
    ConferenceSwitch conference(&form, startDirectory);
    conference.attachProgramme(programme.session());
    conference.addMenuEntries(room.menu()->menu());
    LanguageSwitch languages(&room);
    languages.addMenuEntries(room.menu()->menu());
    room.showWindow();
    programme.openAtLaunch(launch.programme);
    web.startAtLaunch(launch.serve);
    conference.joinAtLaunch(launch.conference);
    return app.exec();
}
