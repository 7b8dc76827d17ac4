/*
 * Shows help pages in a HelpViewer and checks the text, title, scroll position and current page
 * that result. initTestCase fills one temporary folder with pages, images, a FIFO and symbolic
 * links and puts a second folder beside it; later tests then lead the viewer to good, broken and
 * out-of-folder targets. Where a test has a companion of the same name ending in _data, Qt Test
 * runs it once for each row given there. Files stay in the shared folder from test to test, and
 * the interface language is shared too, so cleanup sets it back to Japanese after each run. The
 * last test leaves the viewer aside and compares the structure of the two shipped help files.
 */
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>

#include "helpprocess.h"
#include "helpviewer.h"
#include "language.h"

// Collects the addresses the viewer hands to the desktop's browser.
class BrowserProbe : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it must stay a slot
    // called "open" that takes one QUrl; a rename here has to be made in those strings too.
    void open(const QUrl &url) { opened.append(url); }

public:
    // Kept in order of arrival, which webLinksOpenInTheBrowser compares as well as the addresses
    // themselves.
    QList<QUrl> opened;
};

// Qt Test runs the private slots in the order they are declared, with initTestCase before them all
// and cleanup after each test function or data row.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void showsTheShippedHelpFromTheTop();
    void showsTextFiles_data();
    void showsTextFiles();
    void namesFileItCannotShow_data();
    void namesFileItCannotShow();
    void showFileReloadsAnEditedFile();
    void namesPagesThatTookTooLong();
    void contentsLinksJumpWithinTheFile();
    void followsOnlyLinksToPagesInTheFolder_data();
    void followsOnlyLinksToPagesInTheFolder();
    void webLinksOpenInTheBrowser();
    void loadsOnlyImagesFromTheFolder_data();
    void loadsOnlyImagesFromTheFolder();
    void opensTheHelpOfTheLanguage_data();
    void opensTheHelpOfTheLanguage();
    void speaksTheInterfacesLanguage_data();
    void speaksTheInterfacesLanguage();
    void switchingWhileShownRetitlesBothWays();
    void englishHelpHasEveryPartOfTheJapanese();
    void cleanup();

private:
    // Gives the full path of the written file, or an empty string when it could not be opened or
    // fully written, so callers must check the result before using it.
    QString write(const QString &name, const QByteArray &bytes) const;

    // Shared by all tests and not emptied between them: a test that needs a name to be missing
    // must choose one that no other test writes.
    QTemporaryDir m_dir;     // the help folder
    // Both folders are made in the system's temporary folder, so "../" and this one's name leads
    // here from a page in m_dir. One link row depends on that.
    QTemporaryDir m_outside; // beside it
};

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG signature and header that claim a size, with no pixels behind them.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width lies at bytes 16 to 19 and the height at 20 to 23.
    QByteArray bytes = png(1, 1);
    for (int i = 0; i < 4; ++i) {
        // Most significant byte first, as PNG stores numbers: for 100000, which is 0x000186A0, the
        // shifts 24, 16, 8 and 0 give 00, 01, 86 and A0.
        bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[20 + i] = char(height >> (24 - 8 * i));
    }
    return bytes;
}

// Title and body go in as they are, without escaping, so the body may hold markup. Both are passed
// to one arg() call, so a "%2" inside the title would not be taken for the body's place.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, body);
}

} // namespace

// Builds what the later tests refer to by name. A failed check here makes Qt Test skip the test
// functions, so none of them runs on a half-filled folder.
void TestHelp::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_outside.isValid());
    const QDir help(m_dir.path());
    // Opening a file for writing does not create its folder, so "sub" has to exist before
    // sub/page.html is written.
    QVERIFY(help.mkpath(QStringLiteral("sub")));
    QVERIFY(!write(QStringLiteral("main.html"), page("目次", "<p>はじめのページ</p>").toUtf8()).isEmpty());
    QVERIFY(!write(QStringLiteral("other.html"), page("使い方", "<p>二つ目のページ</p><p><a name=\"end\">終わり</a></p>").toUtf8()).isEmpty());
    QVERIFY(!write(QStringLiteral("sub/page.html"), page("下のページ", "<p>下のフォルダーのページ</p>").toUtf8()).isEmpty());
    QVERIFY(!write(QStringLiteral("notes.txt"), "plain <notes>\n").isEmpty());
    // 200000 elements opened and never closed: a small file to read, but a very deep tree to lay
    // out.
    QVERIFY(!write(QStringLiteral("deep.html"), QByteArray("<b>").repeated(200000)).isEmpty());
    QVERIFY(!write(QStringLiteral("picture.png"), png(3, 2)).isEmpty());
    QVERIFY(!write(QStringLiteral("claims-huge.png"), pngHeader(100000, 100000)).isEmpty());
    // The PNG's own bytes come on top of MaxResourceBytes zeros, so the file exceeds the cap
    // whatever value the cap has.
    QVERIFY(!write(QStringLiteral("big.png"), png(1, 1) + QByteArray(HelpViewer::MaxResourceBytes, '\0')).isEmpty());
    // Opening a FIFO for reading normally blocks until something opens it for writing, and no test
    // does, so a viewer that simply opened it would hang.
    QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    // For this link and the ones below, the link's own path lies in the help folder and its target
    // does not. Comparing path names alone would let them through; the link has to be resolved
    // first.
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), m_dir.filePath(QStringLiteral("passwd-link"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("zero-link.png"))));
    QFile outside(QDir(m_outside.path()).filePath(QStringLiteral("outside.html")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write(page("外", "<p>フォルダーの外</p>").toUtf8());
    // Closing writes out the buffered bytes; without it the copy made below could come out empty.
    outside.close();
    QVERIFY(QFile::link(outside.fileName(), m_dir.filePath(QStringLiteral("outside-link.html"))));
    QVERIFY(QFile::copy(outside.fileName(), QDir(m_outside.path()).filePath(QStringLiteral("outside.png"))));
}

QString TestHelp::write(const QString &name, const QByteArray &bytes) const
{
    // Rows of one test reuse a name such as text.HLP, so old content is cut off on opening. The
    // bytes reach the disk when the QFile is destroyed on return, before the caller shows the
    // file.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestHelp::showsTheShippedHelpFromTheTop()
{
    HelpViewer viewer;
    viewer.show();
    viewer.showFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    QVERIFY(viewer.isWindow());
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("Tavrin.cfg")));
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("リセット")));
    // Having the right text is not enough: a long page could still open scrolled down or with the
    // cursor at its end.
    QCOMPARE(viewer.verticalScrollBar()->value(), 0);
    QCOMPARE(viewer.textCursor().position(), 0);
}

void TestHelp::showsTextFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The HTML names no character set, so the two rows made from it, one in UTF-8 and one in
    // Shift-JIS, show the same text only if the encoding is found from the bytes.
    const QString html = QStringLiteral("<html><body><h1>タイマーの使い方</h1>"
                                        "<p>開始を押します</p></body></html>");
    QTest::newRow("UTF-8 HTML") << html.toUtf8() << QStringLiteral("開始を押します");
    QStringEncoder sjis("windows-31j");
    QTest::newRow("Shift-JIS HTML from a Windows editor")
        << QByteArray(sjis(html)) << QStringLiteral("開始を押します");
    QTest::newRow("plain text, markup shown as typed")
        << QByteArrayLiteral("a < b\r\n") << QStringLiteral("a < b");
    // 1000 rows of 4 cells, 4000 in all, with the closing tags left out as HTML allows. It guards
    // the table limits from the other side: they must not refuse a table like this one.
    QTest::newRow("a big but ordinary table")
        << QByteArray("<table>" + QByteArray("<tr><td>1<td>2<td>3<td>4").repeated(1000) + "</table>")
        << QStringLiteral("1");
}

void TestHelp::showsTextFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = write(QStringLiteral("text.HLP"), bytes);
    QVERIFY(!path.isEmpty());
    HelpViewer viewer;
    viewer.showFile(path);
    QVERIFY2(viewer.toPlainText().contains(shown), qPrintable(viewer.toPlainText().left(200)));
    // Checked separately because an error page could hold the expected text by chance: the "1" of
    // the table row is easily found in other text.
    QVERIFY(!viewer.toPlainText().contains(QStringLiteral("表示できません")));
}

// Rows with empty bytes rely on what is already there: the FIFO and the device link come from
// initTestCase, the folder is made in the test, and absent.HLP is never created.
void TestHelp::namesFileItCannotShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: do not create the file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "absent.HLP" << QByteArray() << "見つかりません";
    QTest::newRow("a folder of that name") << "folder.HLP" << QByteArray() << "読み込めません";
    QTest::newRow("a FIFO, which would wait for a writer") << "fifo" << QByteArray() << "読み込めません";
    QTest::newRow("a link to a device") << "zero-link.png" << QByteArray() << "読み込めません";
    // The length is given because a QByteArray made from a plain C string ends at the first NUL,
    // which would leave 3 of these 12 bytes. The next row gives its 16 for the same reason.
    QTest::newRow("Windows Help binary")
        << "winhelp.HLP" << QByteArray("\x3F\x5F\x03\x00\x10\x00\x00\x00\xFF\xFF\xFF\xFF", 12)
        << "Windows ヘルプ形式";
    QTest::newRow("binary with NUL bytes")
        << "image.HLP" << QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16)
        << "テキストではない";
    QTest::newRow("neither UTF-8 nor Shift-JIS")
        << "latin.HLP" << QByteArray("<p>\xFF\xFE\xFD</p>") << "テキストではない";
    // The "<p>" puts the file 3 bytes over MaxPageBytes, so this row tests the limit closely and
    // follows it when it changes.
    QTest::newRow("over the size cap")
        << "huge.HLP" << QByteArray("<p>") + QByteArray(HelpViewer::MaxPageBytes, 'x') << "大きすぎる";
    QTest::newRow("200 000 nested elements")
        << "deep.HLP" << QByteArray("<b>").repeated(200000) << "入れ子が深すぎる";
    // 300 repeats open 600 elements, far fewer than in the row above, and must still be refused as
    // too deep.
    QTest::newRow("deeply nested lists, each item closed late")
        << "lists.HLP" << QByteArray("<ul><li>").repeated(300) << "入れ子が深すぎる";
    // Few bytes, but 3000 cells of 1000 columns make a row 3,000,000 columns wide. The limit must
    // therefore count the columns spanned, not the cells or the file size.
    QTest::newRow("3000 cells spanning 1000 columns each (49 kB)")
        << "colspan.HLP" << "<table><tr>" + QByteArray("<td colspan=1000>x").repeated(3000) + "</table>"
        << "表が大きすぎる";
    // Each cell reaches down into the rows after it and pushes their cells to the right, so the
    // last row is 3000 columns wide and the grid nears 3000 x 3000, or 9,000,000 places. The
    // quoted value also covers the other way of writing the attribute than in the row above.
    QTest::newRow("3000 rows each spanning 3000 rows")
        << "rowspan.HLP" << "<table>" + QByteArray("<tr><td rowspan=\"3000\">x").repeated(3000) + "</table>"
        << "表が大きすぎる";
    // One cell in each of 20 tables, so neither cells nor spans add up to much: here the nesting
    // alone must be enough for a refusal.
    QTest::newRow("tables nested 20 deep")
        << "nested.HLP" << QByteArray("<table><tr><td>").repeated(20) << "表が大きすぎる";
}

void TestHelp::namesFileItCannotShow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    // A name starting with "folder" becomes a folder, other rows with bytes become files, and the
    // rest use what is or is not there. A new row for a file must not start with that word.
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (!bytes.isEmpty())
        QCOMPARE(write(name, bytes), path);

    HelpViewer viewer;
    viewer.show();
    QElapsedTimer shown;
    shown.start();
    viewer.showFile(path);
    // The refusal has to come before any costly layout or endless read. showFile does its work
    // before it returns, so the time around the call is what a user would wait.
    QVERIFY2(shown.elapsed() < 1000, qPrintable(QString::number(shown.elapsed())));
    const QString text = viewer.toPlainText();
    QVERIFY2(text.contains(QStringLiteral("ヘルプを表示できません")), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    // An error text is not a page: page() must be empty, not the address of the file that failed.
    QVERIFY(viewer.page().isEmpty());
}

// The same path is shown twice, first missing and then written, so the second call must go back to
// the disk and not keep the earlier failure.
void TestHelp::showFileReloadsAnEditedFile()
{
    const QString path = m_dir.filePath(QStringLiteral("later.HLP"));
    HelpViewer viewer;
    viewer.showFile(path);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("見つかりません")));
    QCOMPARE(write(QStringLiteral("later.HLP"), "<p>今度は読めます</p>"), path);
    viewer.showFile(path);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("今度は読めます")));
}

void TestHelp::namesPagesThatTookTooLong()
{
    HelpViewer viewer;
    // page() gives canonical paths, and the temporary folder may itself be reached through a link,
    // so the names are made canonical here as well. canonicalFilePath is empty for a missing file,
    // so both pages must exist by now.
    const QString main = QFileInfo(m_dir.filePath(QStringLiteral("main.html"))).canonicalFilePath();
    const QString other = QFileInfo(m_dir.filePath(QStringLiteral("other.html"))).canonicalFilePath();
    viewer.setPagesThatTookTooLong({other});
    viewer.showFile(main);
    // With only the other page listed, main.html opens, and following a link to the listed page
    // leaves main.html in place.
    viewer.setSource(QUrl(QStringLiteral("other.html")));
    QCOMPARE(viewer.page(), QUrl::fromLocalFile(main));
    viewer.setPagesThatTookTooLong({main});
    // A listed page is refused even though it is the one now on show; opened directly, it gives
    // the reason in place of the page.
    viewer.showFile(main);
    QVERIFY2(viewer.toPlainText().contains(QStringLiteral("時間がかかりすぎる")), qPrintable(viewer.toPlainText()));
}

void TestHelp::contentsLinksJumpWithinTheFile()
{
    HelpViewer viewer;
    viewer.show();
    viewer.showFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    const QString contents = viewer.toPlainText();
    QCOMPARE(viewer.verticalScrollBar()->value(), 0);
    viewer.setSource(QUrl(QStringLiteral("#settings")));
    // The same text with a moved scroll bar shows that the anchor was found in the page on show,
    // and that no other page or error replaced it.
    QCOMPARE(viewer.toPlainText(), contents);
    QVERIFY(viewer.verticalScrollBar()->value() > 0);
}

void TestHelp::followsOnlyLinksToPagesInTheFolder_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown"); // empty: the first page stays
    QTest::newRow("a page beside it") << "other.html" << "二つ目のページ";
    // The part after "#" is not part of the file name, so it must be split off before the file is
    // looked up.
    QTest::newRow("a page with an anchor") << "other.html#end" << "二つ目のページ";
    QTest::newRow("a page in a folder below") << "sub/page.html" << "下のフォルダーのページ";
    QTest::newRow("a plain text file beside it") << "notes.txt" << "plain <notes>";
    // Written with "..", yet it ends inside the folder: a check that refused every ".." would fail
    // here, while the row with a page above the folder has to be refused.
    QTest::newRow("up and down again") << "sub/../other.html" << "二つ目のページ";
    QTest::newRow("/etc/passwd") << "file:///etc/passwd" << "";
    QTest::newRow("a link in the folder to /etc/passwd") << "passwd-link" << "";
    // The name is taken from m_outside because it is random on each run. The target really exists,
    // so the link is refused for where it lies and not for being missing.
    QTest::newRow("a page above the folder") << "../" + QFileInfo(m_outside.path()).fileName() + "/outside.html" << "";
    QTest::newRow("a link in the folder to a page outside") << "outside-link.html" << "";
    QTest::newRow("a FIFO in the folder") << "fifo" << "";
    QTest::newRow("/dev/zero") << "file:///dev/zero" << "";
    QTest::newRow("a page too deep to lay out") << "deep.html" << "";
    QTest::newRow("a missing page") << "absent.html" << "";
    QTest::newRow("mail") << "mailto:someone@example.org" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("another host's file") << "file://server/share/x.html" << "";
}

void TestHelp::followsOnlyLinksToPagesInTheFolder()
{
    QFETCH(QString, link);
    QFETCH(QString, shown);
    BrowserProbe browser;
    // Catches mail addresses that would otherwise go to the desktop's mail program, so the test
    // can prove that none is handed over.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &browser, "open");
    HelpViewer viewer;
    viewer.show();
    viewer.showFile(m_dir.filePath(QStringLiteral("main.html")));
    const QUrl first = viewer.page();
    QCOMPARE(viewer.windowTitle(), QStringLiteral("目次 - Tavrin ヘルプ"));

    QElapsedTimer followed;
    followed.start();
    viewer.setSource(QUrl(link));
    // A FIFO gives nothing to read and /dev/zero never ends, so a link to either must be turned
    // down without reading it through.
    QVERIFY2(followed.elapsed() < 1000, qPrintable(QString::number(followed.elapsed())));
    if (shown.isEmpty()) {
        QCOMPARE(viewer.page(), first);
        // Compared in full, so an error text put in place of the page or added to it fails too: a
        // refused link changes nothing on show.
        QCOMPARE(viewer.toPlainText(), QStringLiteral("はじめのページ"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("目次 - Tavrin ヘルプ"));
    } else {
        QVERIFY2(viewer.toPlainText().contains(shown), qPrintable(viewer.toPlainText()));
        QVERIFY(viewer.page().toLocalFile().startsWith(QFileInfo(m_dir.path()).canonicalFilePath()));
    }
    QVERIFY(browser.opened.isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestHelp::webLinksOpenInTheBrowser()
{
    BrowserProbe browser;
    // Handlers are set for one scheme at a time, so http and https each need their own, and each
    // is removed again at the end because they apply to the whole process.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    HelpViewer viewer;
    viewer.showFile(m_dir.filePath(QStringLiteral("main.html")));
    const QUrl first = viewer.page();
    viewer.setSource(QUrl(QStringLiteral("https://example.org/tavrin")));
    viewer.setSource(QUrl(QStringLiteral("http://example.org/")));
    QCOMPARE(browser.opened, QList<QUrl>({QUrl("https://example.org/tavrin"), QUrl("http://example.org/")}));
    QCOMPARE(viewer.page(), first);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestHelp::loadsOnlyImagesFromTheFolder_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QSize>("size"); // 1 x 1: the stand-in for a refused image
    const QSize refused(1, 1);
    QTest::newRow("an image beside the page") << "picture.png" << QSize(3, 2);
    QTest::newRow("file:///dev/zero") << "file:///dev/zero" << refused;
    QTest::newRow("/dev/zero") << "/dev/zero" << refused;
    QTest::newRow("a FIFO in the folder") << "fifo" << refused;
    QTest::newRow("a FIFO by its full path") << m_dir.filePath(QStringLiteral("fifo")) << refused;
    QTest::newRow("a link in the folder to /dev/zero") << "zero-link.png" << refused;
    QTest::newRow("an image outside the folder") << QDir(m_outside.path()).filePath(QStringLiteral("outside.png")) << refused;
    // At 4 bytes a pixel this would take 40 GB once decoded, so the size has to be judged from the
    // header before memory is taken for the pixels.
    QTest::newRow("an image claiming 100 000 x 100 000 pixels") << "claims-huge.png" << refused;
    QTest::newRow("a file over the size cap") << "big.png" << refused;
    // The data is a good 3 x 2 picture, so a result of 1 x 1 means the address was refused and not
    // that decoding failed.
    QTest::newRow("a data address") << "data:image/png;base64," + QString::fromLatin1(png(3, 2).toBase64()) << refused;
}

void TestHelp::loadsOnlyImagesFromTheFolder()
{
    QFETCH(QString, src);
    QFETCH(QSize, size);
    // Escaping keeps a quote or "&" in the address from ending the attribute early or being read
    // as an entity.
    const QString html = QStringLiteral("<p>画像<img src=\"%1\"></p>").arg(src.toHtmlEscaped());
    const QString path = write(QStringLiteral("image.html"), html.toUtf8());
    HelpViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    QElapsedTimer drawn;
    drawn.start();
    viewer.showFile(path);
    viewer.grab(); // lays out and paints, which is when images are read
    QVERIFY2(drawn.elapsed() < 1000, qPrintable(QString::number(drawn.elapsed())));
    // The document files an image under its address resolved against the page: "picture.png"
    // becomes that file's full address in the page's folder, while an address with its own scheme
    // stays as it is.
    const QUrl address = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()).resolved(QUrl(src));
    const QVariant image = viewer.document()->resource(QTextDocument::ImageResource, address);
    // An absent resource would give a null image of size 0 x 0, so a refused image must really
    // have been replaced by the 1 x 1 one.
    QCOMPARE(image.value<QImage>().size(), size);
}

// Runs even when a test has failed halfway, so a test that switched to English cannot upset the
// Japanese texts expected by the next.
void TestHelp::cleanup()
{
    setInterfaceLanguage(Language::Japanese);
}

namespace {

bool hasJapanese(const QString &text)
{
    // The ranges hold kana with Japanese punctuation, the common ideographs and the full-width
    // forms. One such character is enough: "コピー" matches and "Copy" does not. Being static, the
    // pattern is compiled once.
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

} // namespace

void TestHelp::opensTheHelpOfTheLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("englishKind"); // what lies at Tavrin-en.HLP: "", "file" or "folder"
    QTest::addColumn<QByteArray>("japanese"); // the Japanese help's bytes
    QTest::addColumn<QString>("shown");       // the start of what the viewer shows
    const QByteArray html = "<html><head><title>目次</title></head><body><h1>日本語のヘルプ</h1></body></html>";
    const QString note = QStringLiteral("The English help \"Tavrin-en.HLP\" is not in this folder, so the Japanese help is shown.");
    QTest::newRow("Japanese, the English help beside it") << false << "file" << html << "日本語のヘルプ";
    QTest::newRow("English, the English help beside it") << true << "file" << html << "English help";
    // The test compares the start of the text, so the note must stand before the help's own first
    // line, on a line of its own.
    QTest::newRow("English, no English help: the Japanese with a note") << true << "" << html << note + "\n日本語のヘルプ";
    QTest::newRow("English, a folder of the English help's name") << true << "folder" << html << note + "\n日本語のヘルプ";
    QTest::newRow("English, no English help beside a plain text help")
        << true << "" << QByteArray("日本語のヘルプです\n") << note + "\n\n日本語のヘルプです";
}

// What the viewer's process shows for the timer's help file.
void TestHelp::opensTheHelpOfTheLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, englishKind);
    QFETCH(QByteArray, japanese);
    QFETCH(QString, shown);
    setInterfaceLanguage(english ? Language::English : Language::Japanese);
    // A fresh folder for each row: in the shared one, the English file of an earlier row would
    // still be there for the rows that need it missing.
    QTemporaryDir dir;
    const QString helpFile = dir.filePath(QStringLiteral("Tavrin.HLP"));
    QFile file(helpFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(japanese) == japanese.size());
    file.close();
    const QString englishFile = dir.filePath(QStringLiteral("Tavrin-en.HLP"));
    // Checked before anything is created at that path, so englishHelpFile must work out the name
    // without asking whether the file exists.
    QCOMPARE(englishHelpFile(helpFile), englishFile);
    if (englishKind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Tavrin-en.HLP")));
    if (englishKind == QLatin1String("file")) {
        // The inner block matters: leaving it destroys the QFile and writes its bytes out before
        // helpFileFor and the viewer look at the file.
        QFile en(englishFile);
        QVERIFY(en.open(QIODevice::WriteOnly));
        en.write("<html><head><title>Tavrin Help</title></head><body><h1>English help</h1></body></html>");
    }

    const HelpChoice choice = helpFileFor(helpFile, english ? Language::English : Language::Japanese);
    // The comparison and "&&" bind before "?:", so the English file is expected only when it is a
    // real file and the language is English. Of the five rows that is the second alone; the others
    // expect the Japanese file.
    QCOMPARE(choice.file, englishKind == QLatin1String("file") && english ? englishFile : helpFile);
    HelpViewer viewer;
    // The note has to be set before showFile, which builds the text it appears in.
    viewer.setNote(choice.note);
    viewer.showFile(choice.file);
    QVERIFY2(viewer.toPlainText().startsWith(shown), qPrintable(viewer.toPlainText()));
    // The note belongs to that file: the next one shown without it has none.
    viewer.setNote(QString());
    viewer.showFile(helpFile);
    QVERIFY(!viewer.toPlainText().contains(QStringLiteral("Tavrin-en.HLP")));
}

void TestHelp::speaksTheInterfacesLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("missing"); // the window's text for a missing file
    QTest::addColumn<QString>("copy");    // the context menu's first entry
    QTest::newRow("English") << true << "Tavrin Help" << "The help cannot be shown\nThe help file is not there." << "Copy";
    QTest::newRow("Japanese, Qt's texts too") << false << "Tavrin ヘルプ" << "ヘルプを表示できません\nヘルプファイルが見つかりません。"
                                             << "コピー";
}

void TestHelp::speaksTheInterfacesLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    QFETCH(QString, missing);
    QFETCH(QString, copy);
    setInterfaceLanguage(english ? Language::English : Language::Japanese);
    HelpViewer viewer;
    viewer.show();
    QCOMPARE(viewer.windowTitle(), title);
    const QString absent = m_dir.filePath(QStringLiteral("absent.HLP"));
    viewer.showFile(absent);
    QVERIFY2(viewer.toPlainText().startsWith(missing), qPrintable(viewer.toPlainText()));
    // An error text has no title of its own, so the window keeps the plain one, without the "目次 -
    // " kind of prefix that a page puts before it.
    QCOMPARE(viewer.windowTitle(), title);
    viewer.showFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    viewer.selectAll();
    // The caller owns the menu that createStandardContextMenu returns, so it is held here and
    // deleted at the end of the test.
    const std::unique_ptr<QMenu> menu(viewer.createStandardContextMenu());
    QStringList entries;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        // "&" marks the shortcut letter and would break the comparison: "&Copy" becomes "Copy".
        // The key shortcut may follow in the same text, which is why the first entry is compared
        // by its start.
        if (!action->isSeparator())
            entries << action->text().remove(QLatin1Char('&'));
    }
    QVERIFY2(!entries.isEmpty() && entries.first().startsWith(copy), qPrintable(entries.join(QLatin1Char('|'))));
    // One condition serves both languages: in English no entry may hold Japanese, and in Japanese
    // every entry must, so an entry that Qt left untranslated fails.
    for (const QString &entry : std::as_const(entries))
        QVERIFY2(hasJapanese(entry) != english, qPrintable(entry));
}

void TestHelp::switchingWhileShownRetitlesBothWays()
{
    HelpViewer viewer;
    viewer.show();
    viewer.showFile(m_dir.filePath(QStringLiteral("main.html")));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("目次 - Tavrin ヘルプ"));
    setInterfaceLanguage(Language::English);
    // Retried while events are processed, since the open window may learn of the switch only
    // through the event loop. The page's own title stays Japanese; only the viewer's part changes.
    QTRY_COMPARE(viewer.windowTitle(), QStringLiteral("目次 - Tavrin Help"));
    setInterfaceLanguage(Language::Japanese);
    QTRY_COMPARE(viewer.windowTitle(), QStringLiteral("目次 - Tavrin ヘルプ"));
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("はじめのページ")));
}

namespace {

// Each section of a help file, by its anchor, with how many paragraphs,
// list items, table rows, examples and anchors it has.
QStringList shapeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    // Only an h2 directly followed by an anchor named in small letters starts a section. Anything
    // else, a differently written heading included, counts towards the section before it, and what
    // comes before the first one is not counted.
    static const QRegularExpression heading(QStringLiteral("<h2><a name=\"([a-z]+)\"></a>"));
    QStringList shape;
    QRegularExpressionMatchIterator it = heading.globalMatch(html);
    QList<QRegularExpressionMatch> headings;
    while (it.hasNext())
        headings << it.next();
    // All headings are collected first because a section ends where the next begins; the last runs
    // to the end of the file. Counting starts after the heading's own anchor, which is therefore
    // left out of the anchor count.
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const qsizetype end = i + 1 < headings.size() ? headings[i + 1].capturedStart() : html.size();
        const QString section = html.mid(headings[i].capturedEnd(), end - headings[i].capturedEnd());
        QString counts = headings[i].captured(1);
        // Tags are matched literally, so one with attributes is not counted. A section "settings"
        // with 2 paragraphs and 5 table rows gives "settings 2 0 5 0 0".
        for (const char *tag : {"<p>", "<li>", "<tr>", "<pre>", "<a name="})
            counts += QStringLiteral(" %1").arg(section.count(QLatin1String(tag)));
        shape << counts;
    }
    return shape;
}

} // namespace

// A paragraph, a row or an item added to the Japanese help and not to the
// English one shows as a difference in its section.
void TestHelp::englishHelpHasEveryPartOfTheJapanese()
{
    const QStringList japanese = shapeOf(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    // shapeOf gives an empty list for a file it cannot open or finds no sections in. Without this
    // check, two such lists would compare equal and the test would pass on nothing.
    QVERIFY(japanese.size() > 20);
    QCOMPARE(shapeOf(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-en.HLP")), japanese);
    QFile file(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-en.HLP"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument english;
    english.setHtml(QString::fromUtf8(file.readAll()));
    QCOMPARE(english.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Tavrin Help"));
    // The contents and every heading are English.
    const QStringList lines = english.toPlainText().split(QLatin1Char('\n'));
    // Looks at the first 30 lines, or fewer if the text is shorter; Japanese further down does not
    // fail the test.
    for (const QString &line : lines.mid(0, 30))
        QVERIFY2(!hasJapanese(line), qPrintable(line));
}

// The viewer is a widget and needs a QApplication, which QTEST_MAIN creates in a program that uses
// Qt Widgets.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
