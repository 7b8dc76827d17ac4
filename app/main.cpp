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
int showHelp(const QString &helpFile)
{
    QString why;
    if (const auto run = plugins::entryAs<RunHelpViewer>(HelpPluginName, HelpViewerEntry, &why))
        return run(helpFile);
    const QString message = QStringLiteral("ヘルプを表示できませんでした。%1").arg(why);
    std::fprintf(stderr, "tavrin: %s\n", qPrintable(message));
    QMessageBox::warning(nullptr, QStringLiteral("Tavrin ヘルプ"), message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tavrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
    const Launch launch = parseCommandLine(argumentsOf(argc, argv));
    QApplication app(argc, argv);
    const LanguageChoice language = startLanguage(QDir::currentPath());
    prepareApplication(language.language);
    if (!launch.helpFile.isEmpty())
        return showHelp(launch.helpFile);
    // The organisers' screen: the overview alone, with no timer and none of its files.
    if (!launch.overview.isEmpty())
        return runOverviewAlone(launch.overview);
    const QString startDirectory = QDir::currentPath();
    // The desktop's English at a first start is kept: once "Tavrin.cfg" is
    // there, the rule would otherwise turn the next start Japanese.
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
