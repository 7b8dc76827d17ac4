#pragma once

#include "language.h"

#include <QObject>
#include <QString>

// The help part of a common dialog: set HelpFile and HelpCommand, then
// ShowHelp. The viewer is a process of its own (see helppart.h): ShowHelp
// starts it, or asks the one already showing this file to come forward, and
// returns at once without waiting for it. The viewer shows the help in the
// interface's language (see helpFileFor() in helpprocess.h).
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    static constexpr int HelpContents = 3;

    explicit CommonDialog(QObject *parent = nullptr);

    QString HelpFile() const;
    void setHelpFile(const QString &path);
    int HelpCommand() const;
    void setHelpCommand(int command);
    void ShowHelp();

    // The program started as the viewer: this program itself unless set.
    QString viewerProgram() const;
    void setViewerProgram(const QString &program);
    // The process this dialog last started as the viewer; 0 before the first.
    qint64 viewerProcessId() const;

signals:
    // The viewer could not be started; the message says so, in the
    // interface's language, for the window to show as it shows its other
    // notices.
    void helpFailed(const QString &message);

private:
    void startViewer(const QString &helpFile, Language language);

    QString m_helpFile;
    int m_helpCommand = 0;
    QString m_viewerProgram;
    qint64 m_viewerProcessId = 0;
};
