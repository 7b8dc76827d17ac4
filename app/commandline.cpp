#include "commandline.h"

#include "helppart.h"
#include "options.h"
#include "programmefile.h"
#include "qttexts.h"
#include "settingsfile.h"
#include "websettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QString LanguageOption = QStringLiteral("language");

// The texts of the reading in the run's language. Catalogues are installed
// on an application object, and the program's own needs a display: the
// reading has one of its own, which needs none, with the program's English
// catalogues on it. In Japanese nothing is installed: the texts are written
// so, and Qt's parser messages come from Qt's catalogue (parserError()).
class ReadingTexts
{
public:
    explicit ReadingTexts(Language language)
    {
        if (QCoreApplication::instance())
            return;
        m_application = std::make_unique<QCoreApplication>(m_count, m_arguments);
        if (language == Language::Japanese)
            return;
        const QDir folder(QStringLiteral(":/i18n"));
        const QString suffix = QStringLiteral("_%1.qm").arg(languageCode(language));
        const QStringList names = folder.entryList({QLatin1Char('*') + suffix}, QDir::Files);
        for (const QString &name : names) {
            auto catalogue = std::make_unique<QTranslator>();
            if (catalogue->load(folder.filePath(name)) && QCoreApplication::installTranslator(catalogue.get()))
                m_catalogues.push_back(std::move(catalogue));
        }
    }

private:
    int m_count = 1;
    char m_name[7] = "tavrin";
    char *m_arguments[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
    std::vector<std::unique_ptr<QTranslator>> m_catalogues; // removed before the application ends
};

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
    return QCoreApplication::translate("CommandLine",
                          "使い方: tavrin [オプション]\n\n"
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
                          "  --language=LANG   今回の起動だけ、表示の言語を LANG にします（ja：日本語、\n"
                          "                    en：英語）。\n"
                          "\n"
                          "ブラウザ表示は、ふだんは切ってあります。右クリックのメニューか、\n"
                          "%1 の [web] enabled=true で毎回入れることもできます。\n"
                          "会議全体への参加も同じくふだんは切ってあり、メニューの「会議全体に参加…」で\n"
                          "入れます。\n"
                          "表示の言語の決まり: --language、メニューの「表示言語」（%1）、\n"
                          "%4 のあるフォルダーでは日本語、それ以外はデスクトップの言語の順です。\n")
        .arg(OptionsFileName)
        .arg(WebSettings::DefaultPort)
        .arg(ProgrammeFileName, SettingsFileName);
}

// The parser's message, which it made in English as there is no
// application object yet to translate it.
QString parserError(const QString &english, Language language)
{
    if (language == Language::English)
        return english;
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
        printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: --%1 は一度だけ指定してください。\n")
                             .arg(name));
        std::exit(2);
    }
    const QString file = parser.value(option);
    if (file.isEmpty()) {
        printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: --%1 のあとに会議の設定ファイル名を"
                                                                    "書いてください（--%1=FILE）。\n")
                             .arg(name));
        std::exit(2);
    }
    return QFileInfo(QDir(startedFrom()), file).absoluteFilePath();
}

// Every value of --language is a language (languageOfArguments() took the
// last one), or the run ends with a message.
void checkLanguage(const QCommandLineParser &parser)
{
    const QStringList values = parser.values(LanguageOption);
    for (const QString &value : values) {
        if (!languageFromCode(value)) {
            printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: --language には ja（日本語）か "
                                                                        "en（英語）を指定してください（「%1」は"
                                                                        "使えません）。\n")
                                 .arg(value));
            std::exit(2);
        }
    }
}

// The program's options; the first look at the arguments for the language
// and the reading in earnest take the same, so that both read them alike.
struct ProgramOptions
{
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption serve{QStringLiteral("serve"), QString(), QStringLiteral("PORT")};
    QCommandLineOption programme{QStringLiteral("programme"), QString(), QStringLiteral("FILE")};
    QCommandLineOption conference{QStringLiteral("conference"), QString(), QStringLiteral("FILE")};
    QCommandLineOption overview{QStringLiteral("overview"), QString(), QStringLiteral("FILE")};
    QCommandLineOption language{LanguageOption, QString(), QStringLiteral("LANG")};
    // The program starts itself with this one to show the help.
    QCommandLineOption helpViewer{QString::fromLatin1(HelpViewerOption).mid(2).chopped(1), QString(),
                                  QStringLiteral("file")};

    explicit ProgramOptions(QCommandLineParser &parser)
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        addQtOptions(parser);
        helpViewer.setFlags(QCommandLineOption::HiddenFromHelp);
        for (const QCommandLineOption *o : {&help, &version, &serve, &programme, &conference, &overview, &language,
                                            &helpViewer})
            parser.addOption(*o);
    }
};

} // namespace

std::optional<Language> languageOfArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const ProgramOptions options(parser);
    parser.parse(withServeValue(arguments));
    const QStringList values = parser.values(options.language);
    return values.isEmpty() ? std::nullopt : languageFromCode(values.constLast());
}

bool opensOverviewAlone(const QStringList &arguments)
{
    QCommandLineParser parser;
    const ProgramOptions options(parser);
    parser.parse(withServeValue(arguments));
    return parser.isSet(options.overview);
}

Launch parseCommandLine(const QStringList &arguments, Language language)
{
    const ReadingTexts texts(language);
    QCommandLineParser parser;
    const ProgramOptions options(parser);
    const QCommandLineOption &help = options.help;
    const QCommandLineOption &version = options.version;
    const QCommandLineOption &serve = options.serve;
    const QCommandLineOption &programme = options.programme;
    const QCommandLineOption &conference = options.conference;
    const QCommandLineOption &overview = options.overview;
    const QCommandLineOption &helpViewer = options.helpViewer;

    if (!parser.parse(withServeValue(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString what = unknown.isEmpty()
            ? QCoreApplication::translate("CommandLine", "オプションの書き方が正しくありません（%1）")
                  .arg(parserError(parser.errorText(), language))
            : QCoreApplication::translate("CommandLine", "不明なオプションです: %1")
                  .arg(unknown.join(QStringLiteral(", ")));
        printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: %1\n使い方は tavrin --help で表示できます。\n")
                             .arg(what));
        std::exit(2);
    }
    if (!parser.positionalArguments().isEmpty()) {
        printOut(stderr, QCoreApplication::translate("CommandLine",
                                                     "tavrin: 不明な引数です: %1\n使い方は tavrin --help で表示できます。\n")
                             .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        std::exit(2);
    }
    checkLanguage(parser);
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
            printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: --serve の%1\n").arg(portRefusal(value)));
            std::exit(2);
        }
        launch.serve = port;
    }
    if (parser.isSet(programme)) {
        const QString file = parser.value(programme);
        if (file.isEmpty()) {
            printOut(stderr, QCoreApplication::translate("CommandLine",
                                                         "tavrin: --programme のあとにプログラムのファイル名を"
                                                         "書いてください。\n"));
            std::exit(2);
        }
        launch.programme = QFileInfo(QDir(startedFrom()), file).absoluteFilePath();
    }
    launch.conference = settingsFileOf(parser, conference);
    launch.overview = settingsFileOf(parser, overview);
    if (!launch.overview.isEmpty() && (!launch.conference.isEmpty() || !launch.programme.isEmpty() || launch.serve)) {
        printOut(stderr, QCoreApplication::translate("CommandLine", "tavrin: --overview は一覧だけを開くので、"
                                                                    "--conference、--programme、--serve とは"
                                                                    "一緒に使えません。\n"));
        std::exit(2);
    }
    return launch;
}
