#include "commandline.h"

#include "helppart.h"
#include "options.h"
#include "programmefile.h"
#include "qttexts.h"
#include "websettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

void printOut(FILE *to, const QString &text)
{
    std::fputs(qPrintable(text), to);
    std::fflush(to);
}

// "--serve" alone takes the port of the options file; Qt's parser wants a
// value after an option that can have one, so it gets an empty one unless
// a port follows.
QStringList withServeValue(QStringList arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const bool valueFollows = i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'));
        if (arguments[i] == QLatin1String("--serve") && !valueFollows)
            arguments[i] = QStringLiteral("--serve=");
    }
    return arguments;
}

// The options Qt's application object takes for itself. They are read
// before there is one, so that --help and a mistyped option need no display.
void addQtOptions(QCommandLineParser &parser)
{
    const char *const valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                                  "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                                  "geometry", "style", "stylesheet", "name", "title", "visual"};
    const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char *name : valued) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char *name : flags) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
}

// Written out rather than Qt's, whose headings are English and which would
// show the port as required ("--serve <PORT>").
QString helpText()
{
    return QStringLiteral("使い方: tavrin [オプション]\n\n"
                          "学会タイマー Tavrin: 口演時間と討論時間を計り、ベルを鳴らします。\n"
                          "\n"
                          "オプション:\n"
                          "  -h, --help        この説明を表示して終了します。\n"
                          "  -v, --version     バージョンを表示して終了します。\n"
                          "  --serve[=PORT]    今回の起動だけ、時計をブラウザにも表示します。\n"
                          "                    同じネットワークの機器から、表示される QR コードか\n"
                          "                    アドレスで開けます。PORT を省くと %1 の\n"
                          "                    [web] port（既定 %2）を使います。\n"
                          "  --programme FILE  セッションのプログラムを開きます。FILE は講演の一覧の\n"
                          "                    CSV か、学会のスケジュール XML です。省くと、起動した\n"
                          "                    フォルダーの %3 を開きます（あるとき）。\n"
                          "  --conference=FILE 今回の起動だけ、FILE の [conference] の設定で会議全体に\n"
                          "                    参加し、この会場の時計を本部に知らせます。FILE は本部\n"
                          "                    から配られた設定ファイルです。\n"
                          "  --overview=FILE   タイマーの代わりに、会議全体の一覧（全会場の時計）だけを\n"
                          "                    開きます。FILE は本部の設定ファイルです。\n"
                          "\n"
                          "ブラウザ表示は、ふだんは切ってあります。右クリックのメニューか、%1 の\n"
                          "[web] enabled=true で毎回入れることもできます。会議全体への参加も同じく\n"
                          "ふだんは切ってあり、メニューの「会議全体に参加…」で入れます。\n")
        .arg(OptionsFileName)
        .arg(WebSettings::DefaultPort)
        .arg(ProgrammeFileName);
}

// The parser's message, which it made in English as there is no
// application object yet to translate it.
QString parserError(const QString &english)
{
    for (const char *source : {"Missing value after '%1'.", "Unexpected value after '%1'."}) {
        const QString translated = qtTextBeforeApplication(english, "QCommandLineParser", source);
        if (translated != english)
            return translated;
    }
    return english;
}

// The folder the command was typed in. The launcher starts the timer in the
// user's own folder and names the folder it was called from.
QString startedFrom()
{
    const QString caller = qEnvironmentVariable("TAVRIN_CALLER_DIRECTORY");
    return QDir::isAbsolutePath(caller) ? caller : QDir::currentPath();
}

// The conference's settings file of `option`, as an absolute path; empty
// when the option is not given.
QString settingsFileOf(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    if (!parser.isSet(option))
        return QString();
    const QString name = option.names().constFirst();
    if (parser.values(option).size() > 1) {
        printOut(stderr, QStringLiteral("tavrin: --%1 は一度だけ指定してください。\n").arg(name));
        std::exit(2);
    }
    const QString file = parser.value(option);
    if (file.isEmpty()) {
        printOut(stderr, QStringLiteral("tavrin: --%1 のあとに会議の設定ファイル名を書いてください"
                                        "（--%1=FILE）。\n").arg(name));
        std::exit(2);
    }
    return QFileInfo(QDir(startedFrom()), file).absoluteFilePath();
}

} // namespace

Launch parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addQtOptions(parser);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption serve(QStringLiteral("serve"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption programme(QStringLiteral("programme"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption conference(QStringLiteral("conference"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption overview(QStringLiteral("overview"), QString(), QStringLiteral("FILE"));
    // The program starts itself with this one to show the help.
    QCommandLineOption helpViewer(QString::fromLatin1(HelpViewerOption).mid(2).chopped(1), QString(),
                                  QStringLiteral("file"));
    helpViewer.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(serve);
    parser.addOption(programme);
    parser.addOption(conference);
    parser.addOption(overview);
    parser.addOption(helpViewer);

    if (!parser.parse(withServeValue(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString what = unknown.isEmpty()
            ? QStringLiteral("オプションの書き方が正しくありません（%1）").arg(parserError(parser.errorText()))
            : QStringLiteral("不明なオプションです: %1").arg(unknown.join(QStringLiteral(", ")));
        printOut(stderr, QStringLiteral("tavrin: %1\n使い方は tavrin --help で表示できます。\n").arg(what));
        std::exit(2);
    }
    if (!parser.positionalArguments().isEmpty()) {
        printOut(stderr, QStringLiteral("tavrin: 不明な引数です: %1\n使い方は tavrin --help で表示できます。\n")
                             .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        std::exit(2);
    }
    if (parser.isSet(help)) {
        printOut(stdout, helpText());
        std::exit(0);
    }
    if (parser.isSet(version)) {
        printOut(stdout, QStringLiteral("Tavrin %1\n").arg(QCoreApplication::applicationVersion()));
        std::exit(0);
    }
    Launch launch;
    launch.helpFile = parser.value(helpViewer);
    if (parser.isSet(serve)) {
        const QString value = parser.value(serve);
        const std::optional<quint16> port = value.isEmpty() ? std::optional<quint16>(0) : portValue(value);
        if (!port) {
            printOut(stderr, QStringLiteral("tavrin: --serve の%1\n").arg(portRefusal(value)));
            std::exit(2);
        }
        launch.serve = port;
    }
    if (parser.isSet(programme)) {
        const QString file = parser.value(programme);
        if (file.isEmpty()) {
            printOut(stderr, QStringLiteral("tavrin: --programme のあとにプログラムのファイル名を書いてください。\n"));
            std::exit(2);
        }
        launch.programme = QFileInfo(QDir(startedFrom()), file).absoluteFilePath();
    }
    launch.conference = settingsFileOf(parser, conference);
    launch.overview = settingsFileOf(parser, overview);
    if (!launch.overview.isEmpty() && (!launch.conference.isEmpty() || !launch.programme.isEmpty() || launch.serve)) {
        printOut(stderr, QStringLiteral("tavrin: --overview は一覧だけを開くので、--conference、--programme、"
                                        "--serve とは一緒に使えません。\n"));
        std::exit(2);
    }
    return launch;
}
