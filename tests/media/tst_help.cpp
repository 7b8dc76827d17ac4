#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "commondialog.h"
#include "helpviewer.h"

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void showHelpDoesNotBlock();
    void showsTextFiles_data();
    void showsTextFiles();
    void namesFileItCannotShow_data();
    void namesFileItCannotShow();
    void secondShowHelpReusesAndReloadsTheViewer();
    void closingTheTimerWindowEndsTheProgram();
    void contentsLinksJumpWithinTheFile();

private:
    QString write(const QString &name, const QByteArray &bytes) const;
    static QList<QWidget *> viewers();

    QTemporaryDir m_dir;
};

void TestHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestHelp::cleanup()
{
    qDeleteAll(viewers());
}

QString TestHelp::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QList<QWidget *> TestHelp::viewers()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("HelpViewer"))
            found.append(w);
    }
    return found;
}

// The shipped help file, opened the way the "?" button opens it.
void TestHelp::showHelpDoesNotBlock()
{
    CommonDialog dialog;
    dialog.setHelpFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    dialog.setHelpCommand(CommonDialog::HelpContents);

    // A timer due while ShowHelp runs fires only if ShowHelp spins an event
    // loop of its own, as a modal viewer would; it then closes that viewer so
    // the test fails instead of hanging.
    bool returned = false;
    bool firedInside = false;
    bool fired = false;
    QTimer::singleShot(50, this, [&] {
        fired = true;
        firedInside = !returned;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QElapsedTimer call;
    call.start();
    dialog.ShowHelp();
    returned = true;
    QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
    QTRY_VERIFY(fired);
    QVERIFY(!firedInside);

    HelpViewer *viewer = dialog.viewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QVERIFY(viewer->toPlainText().contains(QStringLiteral("Tavrin.cfg")));
    QVERIFY(viewer->toPlainText().contains(QStringLiteral("リセット")));
    QCOMPARE(viewer->verticalScrollBar()->value(), 0);
    QCOMPARE(viewer->textCursor().position(), 0);
}

void TestHelp::showsTextFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString html = QStringLiteral("<html><body><h1>タイマーの使い方</h1>"
                                        "<p>開始を押します</p></body></html>");
    QTest::newRow("UTF-8 HTML") << html.toUtf8() << QStringLiteral("開始を押します");
    QStringEncoder sjis("windows-31j");
    QTest::newRow("Shift-JIS HTML from a Windows editor")
        << QByteArray(sjis(html)) << QStringLiteral("開始を押します");
    QTest::newRow("plain text, markup shown as typed")
        << QByteArrayLiteral("a < b\r\n") << QStringLiteral("a < b");
}

void TestHelp::showsTextFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = write(QStringLiteral("text.HLP"), bytes);
    QVERIFY(!path.isEmpty());
    HelpViewer viewer;
    viewer.showFile(path);
    QVERIFY2(viewer.toPlainText().contains(shown), qPrintable(viewer.toPlainText()));
    QVERIFY(!viewer.toPlainText().contains(QStringLiteral("表示できません")));
}

void TestHelp::namesFileItCannotShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: do not create the file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "absent.HLP" << QByteArray() << "見つかりません";
    QTest::newRow("a folder of that name") << "folder.HLP" << QByteArray() << "読み込めません";
    QTest::newRow("Windows Help binary")
        << "winhelp.HLP" << QByteArray("\x3F\x5F\x03\x00\x10\x00\x00\x00\xFF\xFF\xFF\xFF", 12)
        << "Windows ヘルプ形式";
    QTest::newRow("binary with NUL bytes")
        << "image.HLP" << QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16)
        << "テキストではない";
    QTest::newRow("neither UTF-8 nor Shift-JIS")
        << "latin.HLP" << QByteArray("<p>\xFF\xFE\xFD</p>") << "テキストではない";
}

void TestHelp::namesFileItCannotShow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString path = m_dir.filePath(name);
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (!bytes.isEmpty())
        QCOMPARE(write(name, bytes), path);

    CommonDialog dialog;
    dialog.setHelpFile(path);
    dialog.setHelpCommand(CommonDialog::HelpContents);
    dialog.ShowHelp();
    QVERIFY(dialog.viewer() && dialog.viewer()->isVisible());
    const QString text = dialog.viewer()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("ヘルプを表示できません")), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
}

void TestHelp::secondShowHelpReusesAndReloadsTheViewer()
{
    const QString path = m_dir.filePath(QStringLiteral("later.HLP"));
    CommonDialog dialog;
    dialog.setHelpFile(path);
    dialog.setHelpCommand(CommonDialog::HelpContents);
    dialog.ShowHelp();
    HelpViewer *first = dialog.viewer();
    QVERIFY(first->toPlainText().contains(QStringLiteral("見つかりません")));

    // The file appears, and the user closes the viewer before pressing "?" again.
    QCOMPARE(write(QStringLiteral("later.HLP"), "<p>今度は読めます</p>"), path);
    first->close();
    dialog.ShowHelp();
    QCOMPARE(dialog.viewer(), first);
    QCOMPARE(viewers().size(), 1);
    QVERIFY(first->isVisible());
    QVERIFY(first->toPlainText().contains(QStringLiteral("今度は読めます")));
}

void TestHelp::closingTheTimerWindowEndsTheProgram()
{
    QWidget timerWindow;
    timerWindow.show();
    CommonDialog dialog;
    dialog.setHelpFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    dialog.ShowHelp();
    // The program's own event loop ends when its last window closes; a help
    // viewer that counted as such a window would keep it running.
    QTimer::singleShot(0, &timerWindow, &QWidget::close);
    QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
}

void TestHelp::contentsLinksJumpWithinTheFile()
{
    HelpViewer viewer;
    viewer.show();
    viewer.showFile(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"));
    const QString contents = viewer.toPlainText();
    QCOMPARE(viewer.verticalScrollBar()->value(), 0);
    viewer.setSource(QUrl(QStringLiteral("#settings")));
    QCOMPARE(viewer.toPlainText(), contents);
    QVERIFY(viewer.verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
