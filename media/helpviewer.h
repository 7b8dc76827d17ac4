#pragma once

#include <QString>
#include <QTextBrowser>

// The help window: a top-level, non-modal text browser that shows one help
// file (HTML or plain text, UTF-8) from its top. A file it cannot show is
// named in a Japanese message inside the same window.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Loads the file anew, so an edited help file shows at the next call.
    void showFile(const QString &path);
    QString fileName() const;

private:
    void showText(const QString &text);
    void showMessage(const QString &message);

    QString m_fileName;
};
