#include "commondialog.h"

#include "helpprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>

#include <memory>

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

// A running viewer of this file comes forward and answers with one byte.
// A request that finds no viewer, or one that ends without answering because
// it was closing just then, starts a new one. Nothing here waits: the answer
// arrives through the event loop.
void CommonDialog::ShowHelp()
{
    const QString helpFile = m_helpFile;
    auto *request = new QLocalSocket(this);
    auto done = std::make_shared<bool>(false);
    auto finish = [this, request, helpFile, done] {
        if (*done)
            return;
        *done = true;
        const bool answered = request->bytesAvailable() > 0;
        request->deleteLater();
        if (!answered)
            startViewer(helpFile);
    };
    connect(request, &QLocalSocket::readyRead, this, finish);
    connect(request, &QLocalSocket::disconnected, this, finish);
    connect(request, &QLocalSocket::errorOccurred, this, finish);
    request->connectToServer(helpViewerServerName(helpFile));
}

void CommonDialog::startViewer(const QString &helpFile)
{
    QProcess viewer;
    viewer.setProgram(viewerProgram());
    viewer.setArguments({QLatin1String(HelpViewerOption) + helpFile});
    viewer.setStandardInputFile(QProcess::nullDevice());
    // Detached, so that the help stays open when the timer ends.
    if (!viewer.startDetached(&m_viewerProcessId)) {
        emit helpFailed(QStringLiteral("ヘルプを開けませんでした。ヘルプを表示するプログラム「%1」を"
                                       "起動できません（%2）。\n時計はそのまま動いています。")
                            .arg(QDir::toNativeSeparators(viewer.program()), viewer.errorString()));
    }
}
