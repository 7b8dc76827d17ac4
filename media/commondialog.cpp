#include "commondialog.h"

#include "helppart.h"
#include "language.h"
#include "plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

CommonDialog::CommonDialog(QObject *parent)
    : QObject(parent)
{
}

QString CommonDialog::HelpFile() const
{
    return m_helpFile;
}

void CommonDialog::setHelpFile(const QString &path)
{
    m_helpFile = path;
}

int CommonDialog::HelpCommand() const
{
    return m_helpCommand;
}

void CommonDialog::setHelpCommand(int command)
{
    m_helpCommand = command;
}

QString CommonDialog::viewerProgram() const
{
    return m_viewerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_viewerProgram;
}

void CommonDialog::setViewerProgram(const QString &program)
{
    m_viewerProgram = program;
}

qint64 CommonDialog::viewerProcessId() const
{
    return m_viewerProcessId;
}

// A running viewer of this file in the interface's language is asked to
// come forward; when none answers, a new one is started, which shows the
// help in that language. Nothing here waits: the answer arrives through the
// event loop.
void CommonDialog::ShowHelp()
{
    QString why;
    const auto ask = plugins::entryAs<AskHelpViewer>(HelpPluginName, HelpRequestEntry, &why);
    if (!ask) {
        emit helpFailed(tr("ヘルプを開けませんでした。%1\n時計はそのまま動いています。").arg(why));
        return;
    }
    const QString helpFile = m_helpFile;
    const Language language = interfaceLanguage();
    ask(helpFile, language, this, [this, helpFile, language](bool answered) {
        if (!answered)
            startViewer(helpFile, language);
    });
}

void CommonDialog::startViewer(const QString &helpFile, Language language)
{
    QProcess viewer;
    viewer.setProgram(viewerProgram());
    viewer.setArguments({QLatin1String(HelpViewerOption) + helpFile,
                         QLatin1String(HelpLanguageOption) + languageCode(language)});
    viewer.setStandardInputFile(QProcess::nullDevice());
    // Detached, so that the help stays open when the timer ends.
    if (!viewer.startDetached(&m_viewerProcessId)) {
        emit helpFailed(tr("ヘルプを開けませんでした。ヘルプを表示するプログラム「%1」を"
                           "起動できません（%2）。\n時計はそのまま動いています。")
                            .arg(QDir::toNativeSeparators(viewer.program()), viewer.errorString()));
    }
}
