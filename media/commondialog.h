#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class HelpViewer;

// The help part of a common dialog: set HelpFile and HelpCommand, then
// ShowHelp. The viewer is our own non-modal window, so the caller goes on at
// once and the timer keeps working while the help is open.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    static constexpr int HelpContents = 3;

    explicit CommonDialog(QObject *parent = nullptr);
    ~CommonDialog() override;

    QString HelpFile() const;
    void setHelpFile(const QString &path);
    int HelpCommand() const;
    void setHelpCommand(int command);
    void ShowHelp();

    // The viewer window, once ShowHelp has opened it.
    HelpViewer *viewer() const;

private:
    QString m_helpFile;
    int m_helpCommand = 0;
    QPointer<HelpViewer> m_viewer;
};
