#pragma once

#include "helpfolder.h"

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

// The help window: a text browser that shows one help file (HTML or plain
// text, UTF-8 or Shift-JIS) from its top. A file it cannot show is named in a
// message inside the same window, in the interface's language.
//
// Pages, images and style sheets come only from regular files inside the
// help file's folder, each with a size cap, and a page is shown only when its
// shape keeps the layout quick. Web links open in the desktop's browser;
// every other address is refused without a word.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr qint64 MaxPageBytes = 1 << 20;
    static constexpr qint64 MaxResourceBytes = 4 << 20;
    static constexpr int MaxImageSide = 4096;
    // Decoded images of one page together, in bytes.
    static constexpr qint64 MaxImageMemory = 128 << 20;

    explicit HelpViewer(QWidget *parent = nullptr);

    // Loads the file anew, so an edited help file shows at the next call.
    void showFile(const QString &path);
    // A line shown above the file's first page from the next showFile() on;
    // none when empty.
    void setNote(const QString &note);
    QString fileName() const;
    // The file of the page shown, after links; empty while a message shows.
    QUrl page() const;
    // Pages that an earlier viewer gave up on because they took too long;
    // they are named in a message instead.
    void setPagesThatTookTooLong(const QStringList &paths);

signals:
    // A page is about to be read and laid out, or a message shown (empty path).
    void pageStarting(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    QVariant loadResource(int type, const QUrl &name) override;
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    struct Page
    {
        QString text;
        bool html = false;
        QString error; // why the file cannot be shown; empty when it can
    };

    Page readPage(const QString &path) const;
    void showPage(const Page &page, const QUrl &url);
    Page withNote(Page page) const;
    void showMessage(const QString &message, const QString &path);
    void showTitle(const QString &pageTitle);
    QImage loadImage(const QString &path);

    QString m_fileName;
    QString m_note;
    HelpFolder m_folder;
    QUrl m_page;
    qint64 m_imageMemory = 0;
    QStringList m_tooLong;
};
