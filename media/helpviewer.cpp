#include "helpviewer.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

// A Windows Help file begins with the magic number 0x00035F3F, little endian.
bool isWinHelp(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x3F\x5F\x03\x00"));
}

// Control characters other than tab, line feed, form feed and carriage return
// do not occur in a text file; a NUL byte alone marks any binary format.
bool hasBinaryBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\f' && u != '\r')
            return true;
    }
    return false;
}

// UTF-8 first; a help file saved by a Japanese Windows editor is Shift-JIS.
bool decodeText(const QByteArray &bytes, QString *text)
{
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

QString messageHtml(const QString &message, const QString &path)
{
    return QStringLiteral("<h2>ヘルプを表示できません</h2><p>%1</p><p>ファイル: %2</p>")
        .arg(message.toHtmlEscaped(), QDir::toNativeSeparators(path).toHtmlEscaped());
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Tavrin ヘルプ"));
    setWindowFlag(Qt::Window);
    // Closing the timer window ends the program even while the help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setOpenExternalLinks(true);
    resize(720, 640);
}

void HelpViewer::showFile(const QString &path)
{
    m_fileName = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        showMessage(messageHtml(QStringLiteral("ヘルプファイルが見つかりません。"), path));
        return;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        showMessage(messageHtml(QStringLiteral("ヘルプファイルを読み込めません。"), path));
        return;
    }
    const QByteArray bytes = file.readAll();
    QString text;
    if (isWinHelp(bytes)) {
        showMessage(messageHtml(
            QStringLiteral("このファイルは Windows ヘルプ形式のため、この画面では表示できません。"
                           "HTML 形式のヘルプファイルに置き換えてください。"),
            path));
    } else if (hasBinaryBytes(bytes) || !decodeText(bytes, &text)) {
        showMessage(messageHtml(
            QStringLiteral("このファイルはテキストではないため表示できません。"), path));
    } else {
        setSearchPaths({info.absolutePath()});
        showText(text);
    }
}

QString HelpViewer::fileName() const
{
    return m_fileName;
}

void HelpViewer::showText(const QString &text)
{
    if (Qt::mightBeRichText(text))
        setHtml(text);
    else
        setPlainText(text);
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

void HelpViewer::showMessage(const QString &message)
{
    setHtml(message);
    moveCursor(QTextCursor::Start);
}
