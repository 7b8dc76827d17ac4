/*
 * Shows the pages of one help folder in a text browser, or a message in place of a help file it
 * cannot show. showFile() resolves the help file, has readPage() read and check it, sets the
 * folder later addresses are held to and hands the text to showPage(). From then on links arrive
 * at doSetSource(), images and style sheets at loadResource(); both resolve addresses against
 * m_page and pass them through m_folder. pageStarting goes out before a page is read, so a
 * listener knows which page is being worked on.
 */
#include "helpviewer.h"

#include "htmlshape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

const char *const ViewerTitle = QT_TRANSLATE_NOOP("HelpViewer", "Tavrin ヘルプ");

QString viewerTitle()
{
    // Translated at each call, so the title follows a change of language; ViewerTitle itself only
    // marks the text for translation.
    return QCoreApplication::translate("HelpViewer", ViewerTitle);
}

// A Windows Help file begins with the magic number 0x00035F3F, little endian.
bool isWinHelp(const QByteArray &bytes)
{
    // QByteArrayLiteral takes its length from the array, so the final zero byte is compared too; a
    // plain C string would end before it.
    return bytes.startsWith(QByteArrayLiteral("\x3F\x5F\x03\x00"));
}

// Control characters other than tab, line feed, form feed and carriage return
// do not occur in a text file; a NUL byte alone marks any binary format.
bool hasBinaryBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Where char is signed, a UTF-8 byte such as 0xE3 would be negative and count as below
        // 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\f' && u != '\r')
            return true;
    }
    return false;
}

// UTF-8 first; a help file saved by a Japanese Windows editor is Shift-JIS.
bool decodeText(const QByteArray &bytes, QString *text)
{
    // The stricter encoding has to come first: Shift-JIS text rarely passes as UTF-8, while UTF-8
    // bytes can pass as wrong Shift-JIS characters. *text is written only when a decoding
    // succeeds.
    for (const char *encoding : {"UTF-8", "windows-31j"}) {
        QStringDecoder decoder(encoding);
        if (!decoder.isValid())
            continue;
        QString decoded = decoder(bytes);
        if (!decoder.hasError()) {
            *text = decoded;
            return true;
        }
    }
    return false;
}

QString readError(FileBytes::Error error)
{
    switch (error) {
    case FileBytes::Error::None:
        break;
    case FileBytes::Error::Missing:
        return HelpViewer::tr("ヘルプファイルが見つかりません。");
    case FileBytes::Error::TooLarge:
        return HelpViewer::tr("ヘルプファイルが大きすぎるため表示できません（%1 MB まで）。")
            .arg(HelpViewer::MaxPageBytes >> 20);
    case FileBytes::Error::NotRegular:
    case FileBytes::Error::Unreadable:
        return HelpViewer::tr("ヘルプファイルを読み込めません。");
    }
    return QString();
}

QString shapeError(HtmlShape shape)
{
    switch (shape) {
    case HtmlShape::Fine:
        break;
    case HtmlShape::TooDeep:
        return HelpViewer::tr("ヘルプファイルのタグの入れ子が深すぎるため表示できません"
                              "（%1 段まで）。").arg(MaxHtmlDepth);
    case HtmlShape::TooManyCells:
        return HelpViewer::tr("ヘルプファイルの表が大きすぎるため表示できません。"
                              "表のセルを減らすか、表の中の表をやめてください。");
    }
    return QString();
}

bool isWebLink(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Stands in for a refused image. Qt reads the file itself when it gets no
// image, so a refusal is never an empty one.
QImage placeholderImage()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(viewerTitle());
    setWindowFlag(Qt::Window);
    // Every link comes to doSetSource, which decides what it may open.
    setOpenExternalLinks(false);
    setOpenLinks(true);
    resize(720, 640);
}

void HelpViewer::showFile(const QString &path)
{
    m_fileName = path;
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        showMessage(readError(FileBytes::Error::Missing), path);
        return;
    }
    // The real path names the page here, in readPage()'s look at m_tooLong and in m_page, so a
    // page reached through a symbolic link still compares equal.
    emit pageStarting(real);
    const Page page = readPage(real);
    if (!page.error.isEmpty()) {
        showMessage(page.error, path);
        return;
    }
    // Set before showPage(), because laying out the page already asks loadResource() for files of
    // this folder.
    m_folder = HelpFolder(QFileInfo(real).absolutePath());
    // Only the help file itself carries the note; pages reached by links go to showPage() without
    // it.
    showPage(withNote(page), QUrl::fromLocalFile(real));
}

void HelpViewer::setNote(const QString &note)
{
    m_note = note;
}

// The note goes first into the page's own text, above its first line.
HelpViewer::Page HelpViewer::withNote(Page page) const
{
    if (m_note.isEmpty())
        return page;
    if (!page.html) {
        page.text = m_note + QStringLiteral("\n\n") + page.text;
        return page;
    }
    const QString note = QStringLiteral("<p style=\"background-color: #fff4c0; padding: 4px;\">%1</p>")
                             .arg(m_note.toHtmlEscaped());
    static const QRegularExpression body(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // In "<html><body>Hi" capturedEnd() is 12, so the note lands between the tag and "Hi"; without
    // a body tag it goes in at 0.
    const QRegularExpressionMatch found = body.match(page.text);
    page.text.insert(found.hasMatch() ? found.capturedEnd() : 0, note);
    return page;
}

void HelpViewer::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // A message in place of the page is the viewer's own text: it is made
    // again in the new language. A page is the help's own.
    if (m_page.isEmpty() && !m_fileName.isEmpty())
        showFile(m_fileName);
    else
        showTitle(documentTitle());
}

QString HelpViewer::fileName() const
{
    return m_fileName;
}

QUrl HelpViewer::page() const
{
    return m_page;
}

void HelpViewer::setPagesThatTookTooLong(const QStringList &paths)
{
    m_tooLong = paths;
}

// An empty error in the result means the page can be shown. The order of the tests picks the
// message: a Windows Help file holds a zero byte and would also fail as binary, so its magic
// number is looked for first.
HelpViewer::Page HelpViewer::readPage(const QString &path) const
{
    Page page;
    if (m_tooLong.contains(path)) {
        page.error = tr("このページは表示に時間がかかりすぎるため、表示をやめました。"
                        "表や文字の大きさ、画像を減らしてください。");
        return page;
    }
    const FileBytes file = readRegularFile(path, MaxPageBytes);
    if (file.error != FileBytes::Error::None) {
        page.error = readError(file.error);
    } else if (isWinHelp(file.bytes)) {
        page.error = tr("このファイルは Windows ヘルプ形式のため、この画面では表示できません。"
                        "HTML 形式のヘルプファイルに置き換えてください。");
    } else if (hasBinaryBytes(file.bytes) || !decodeText(file.bytes, &page.text)) {
        page.error = tr("このファイルはテキストではないため表示できません。");
    } else {
        // The text decides, not the file's suffix. HTML is measured here so that tags nested too
        // deep or oversized tables never reach setHtml().
        page.html = Qt::mightBeRichText(page.text);
        if (page.html)
            page.error = shapeError(measureHtml(page.text));
    }
    return page;
}

void HelpViewer::showPage(const Page &page, const QUrl &url)
{
    // Set before the text goes in, since setHtml() can call loadResource(), which needs the new
    // page's address; the image budget starts again from zero for each page.
    m_page = url;
    m_imageMemory = 0;
    document()->setBaseUrl(url);
    if (page.html)
        setHtml(page.text);
    else
        setPlainText(page.text);
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    showTitle(documentTitle());
}

// The page's own title beside the viewer's name, so the user can tell the
// pages of the help apart.
void HelpViewer::showTitle(const QString &pageTitle)
{
    const QString title = pageTitle.simplified();
    const QString viewer = viewerTitle();
    // Keeps the viewer's name from standing twice in the title, also when a page bears the
    // untranslated name while the interface speaks another language.
    const bool same = title.isEmpty() || title == viewer || title == QString::fromUtf8(ViewerTitle);
    setWindowTitle(same ? viewer : title + QStringLiteral(" - ") + viewer);
}

void HelpViewer::showMessage(const QString &message, const QString &path)
{
    emit pageStarting(QString());
    // An empty m_page tells changeEvent() that a message is up, and the empty folder makes
    // localFile() refuse every address until a page is shown again.
    m_page = QUrl();
    m_folder = HelpFolder();
    // The three texts are filled in by one arg() call, so a "%2" in a file name is left alone;
    // escaping keeps a "<" in it from being read as a tag.
    setHtml(QStringLiteral("<h2>%1</h2><p>%2</p><p>%3</p>")
                .arg(tr("ヘルプを表示できません").toHtmlEscaped(), message.toHtmlEscaped(),
                     tr("ファイル: %1").arg(QDir::toNativeSeparators(path)).toHtmlEscaped()));
    moveCursor(QTextCursor::Start);
    showTitle(QString());
}

void HelpViewer::doSetSource(const QUrl &name, QTextDocument::ResourceType)
{
    const QUrl url = m_page.resolved(name);
    if (isWebLink(url)) {
        QDesktopServices::openUrl(url);
        return;
    }
    const QString path = m_folder.localFile(url);
    if (path.isEmpty())
        return;
    // A link such as "#top" resolves to the page already shown, whose path has no fragment, so the
    // page is not read again and only the scrolling below takes place.
    if (QUrl::fromLocalFile(path) != m_page) {
        emit pageStarting(path);
        const Page page = readPage(path);
        if (!page.error.isEmpty()) {
            emit pageStarting(m_page.toLocalFile()); // the page shown stays
            return;
        }
        showPage(page, QUrl::fromLocalFile(path));
    }
    // Comes after showPage(), because the anchor can be found only once the new page's text is in
    // the document.
    if (url.hasFragment())
        scrollToAnchor(url.fragment());
}

QVariant HelpViewer::loadResource(int type, const QUrl &name)
{
    // Always a value: for an empty one Qt would read the address itself.
    const QString path = m_folder.localFile(m_page.resolved(name));
    // An empty path is passed on as well: loadImage() answers it with the placeholder.
    if (type == QTextDocument::ImageResource)
        return loadImage(path);
    if (type == QTextDocument::StyleSheetResource && !path.isEmpty()) {
        const FileBytes file = readRegularFile(path, MaxResourceBytes);
        QString text;
        if (file.error == FileBytes::Error::None && decodeText(file.bytes, &text))
            return text;
    }
    return QString();
}

QImage HelpViewer::loadImage(const QString &path)
{
    if (path.isEmpty())
        return placeholderImage();
    FileBytes file = readRegularFile(path, MaxResourceBytes);
    if (file.error != FileBytes::Error::None)
        return placeholderImage();
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(MaxImageMemory >> 20));
    // Usually taken from the image's header, so an oversized picture is refused before its pixels
    // are decoded.
    const QSize size = reader.size();
    // Four bytes a pixel: 1000 by 500 counts as 2,000,000. Widening before multiplying matters
    // because the sides are checked only afterwards, and 40000 by 40000 would overflow an int.
    const qint64 memory = qint64(size.width()) * size.height() * 4;
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide
        || m_imageMemory + memory > MaxImageMemory)
        return placeholderImage();
    const QImage image = reader.read();
    if (image.isNull())
        return placeholderImage();
    // Counted only after decoding succeeded, so a refused or broken image takes nothing from what
    // the page's other images may use.
    m_imageMemory += memory;
    return image;
}
