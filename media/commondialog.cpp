#include "commondialog.h"

#include "helpviewer.h"

CommonDialog::CommonDialog(QObject *parent)
    : QObject(parent)
{
}

// The viewer is a top-level window without a parent, so it is ours to delete.
CommonDialog::~CommonDialog()
{
    delete m_viewer;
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

void CommonDialog::ShowHelp()
{
    if (!m_viewer)
        m_viewer = new HelpViewer;
    m_viewer->showFile(m_helpFile);
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

HelpViewer *CommonDialog::viewer() const
{
    return m_viewer;
}
