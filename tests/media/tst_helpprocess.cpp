#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "commondialog.h"
#include "helpprobe.h"
#include "helpprocess.h"
#include "helpwatchdog.h"
#include "language.h"
#include "plugins.h"

// ShowHelp against the real program started as the viewer, in a process of
// its own, on the offscreen platform this test runs on.
class TestHelpProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyPressReturnsAtOnceAndOneViewerServesThemAll();
    void viewerOutlivesTheProgramThatStartedIt();
    void killedViewerIsReplacedAtTheNextPress();
    void stoppedViewerIsReplacedAtTheNextPress();
    void viewerSpeaksTheLanguageOfThePress();
    void viewerThatCannotStartIsReported();
    void helpWithoutItsPlugInIsReported();
    void viewerGivesUpOnAPageThatTakesTooLong();

private:
    void press(CommonDialog &dialog);

    QTemporaryDir m_runtime; // a private runtime folder for the viewers' sockets
    QTemporaryDir m_dir;
    QString m_helpFile;
};

void TestHelpProcess::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_dir.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_helpFile = m_dir.filePath(QStringLiteral("Tavrin.HLP"));
    QVERIFY(QFile::copy(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin.HLP"), m_helpFile));
}

void TestHelpProcess::cleanup()
{
    killHelpViewers(m_helpFile);
}

void TestHelpProcess::press(CommonDialog &dialog)
{
    QElapsedTimer call;
    call.start();
    dialog.ShowHelp();
    QVERIFY2(call.elapsed() < 100, qPrintable(QString::number(call.elapsed())));
}

void TestHelpProcess::everyPressReturnsAtOnceAndOneViewerServesThemAll()
{
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(m_helpFile);
    dialog.setHelpCommand(CommonDialog::HelpContents);
    // A double click, before the first viewer is up, and a press once it is.
    press(dialog);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    const QList<qint64> first = helpViewerProcesses(m_helpFile);
    QLocalSocket probe;
    probe.connectToServer(helpViewerServerName(m_helpFile, Language::Japanese));
    QVERIFY(probe.waitForConnected(2000));
    probe.disconnectFromServer();
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    QCOMPARE(helpViewerProcesses(m_helpFile), first);
    QVERIFY(!first.contains(QCoreApplication::applicationPid()));
}

void TestHelpProcess::viewerOutlivesTheProgramThatStartedIt()
{
    {
        CommonDialog dialog;
        dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
        dialog.setHelpFile(m_helpFile);
        press(dialog);
        QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    }
    QTest::qWait(500);
    QCOMPARE(helpViewerProcesses(m_helpFile).size(), 1);
}

void TestHelpProcess::killedViewerIsReplacedAtTheNextPress()
{
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(m_helpFile);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    const QList<qint64> killed = helpViewerProcesses(m_helpFile);
    // Killed at once, it leaves its socket file behind.
    killHelpViewers(m_helpFile);
    QVERIFY(QFile::exists(helpViewerServerName(m_helpFile, Language::Japanese)));
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    QVERIFY(helpViewerProcesses(m_helpFile) != killed);
}

// A viewer stopped (SIGSTOP) still takes connections and never answers.
void TestHelpProcess::stoppedViewerIsReplacedAtTheNextPress()
{
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(m_helpFile);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    const qint64 stopped = helpViewerProcesses(m_helpFile).first();
    QCOMPARE(::kill(pid_t(stopped), SIGSTOP), 0);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 2, 20000), 2);
    QVERIFY(helpViewerProcesses(m_helpFile).contains(stopped));
    // The new one takes the name over (after its own wait for the stopped
    // one): the next press finds it, and nothing more starts.
    const auto answers = [this] {
        QLocalSocket probe;
        probe.connectToServer(helpViewerServerName(m_helpFile, Language::Japanese));
        return probe.waitForConnected(1000) && probe.waitForReadyRead(1000);
    };
    QTRY_VERIFY_WITH_TIMEOUT(answers(), 15000);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 2, 5000), 2);
}

namespace {

// The languages the viewers of helpFile were started with.
QStringList viewerLanguages(const QString &helpFile)
{
    QStringList languages;
    const QList<qint64> viewers = helpViewerProcesses(helpFile);
    for (const qint64 pid : viewers) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QList<QByteArray> args = file.open(QIODevice::ReadOnly) ? file.readAll().split('\0') : QList<QByteArray>();
        languages << (args.size() > 2 ? QString::fromUtf8(args[2]) : QString());
    }
    languages.sort();
    return languages;
}

} // namespace

// A viewer speaks the language the timer had at the press: after a switch,
// the help opens anew in the other language, and the viewer of each
// language is found again by the presses in it.
void TestHelpProcess::viewerSpeaksTheLanguageOfThePress()
{
    const auto japanese = qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(m_helpFile);
    setInterfaceLanguage(Language::Japanese);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 1), 1);
    QCOMPARE(viewerLanguages(m_helpFile), QStringList{QStringLiteral("--language=ja")});
    setInterfaceLanguage(Language::English);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(m_helpFile, 2), 2);
    QCOMPARE(viewerLanguages(m_helpFile), (QStringList{QStringLiteral("--language=en"), QStringLiteral("--language=ja")}));
    QLocalSocket probe;
    probe.connectToServer(helpViewerServerName(m_helpFile, Language::English));
    QVERIFY(probe.waitForConnected(2000));
    probe.disconnectFromServer();
    for (const Language language : {Language::English, Language::Japanese}) {
        setInterfaceLanguage(language);
        press(dialog);
        QCOMPARE(settledHelpViewerCount(m_helpFile, 2, 3000), 2);
    }
}

void TestHelpProcess::viewerThatCannotStartIsReported()
{
    CommonDialog dialog;
    dialog.setViewerProgram(m_dir.filePath(QStringLiteral("no-such-program")));
    dialog.setHelpFile(m_helpFile);
    QSignalSpy failed(&dialog, &CommonDialog::helpFailed);
    press(dialog);
    QTRY_COMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(QStringLiteral("ヘルプを開けませんでした")), qPrintable(message));
    QVERIFY2(message.contains(m_dir.filePath(QStringLiteral("no-such-program"))), qPrintable(message));
    QVERIFY(helpViewerProcesses(m_helpFile).isEmpty());
}

// The program installed without the help's plug-in.
void TestHelpProcess::helpWithoutItsPlugInIsReported()
{
    // A null entry provides nothing: the dialog looks for the plug-in in the
    // folders beside this test, where there is none.
    plugins::provide(HelpPluginName, HelpRequestEntry, nullptr);
    const auto restore = qScopeGuard([] {
        plugins::provide(HelpPluginName, HelpRequestEntry, reinterpret_cast<QFunctionPointer>(&askHelpViewer));
    });
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(m_helpFile);
    QSignalSpy failed(&dialog, &CommonDialog::helpFailed);
    press(dialog);
    QTRY_COMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    for (const QString &part : {QStringLiteral("ヘルプを開けませんでした"), QStringLiteral("libtavrin-help.so"),
                                QStringLiteral("時計はそのまま動いています")})
        QVERIFY2(message.contains(part), qPrintable(message));
    QTest::qWait(500);
    QVERIFY(helpViewerProcesses(m_helpFile).isEmpty());
}

namespace {

qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
    return fields.size() > 13 ? fields[12].toLongLong() + fields[13].toLongLong() : -1;
}

} // namespace

// Glyphs of 5000 points pass every check made before the layout and would
// keep the layout busy for minutes.
void TestHelpProcess::viewerGivesUpOnAPageThatTakesTooLong()
{
    QTemporaryDir dir;
    const QString slow = dir.filePath(QStringLiteral("Tavrin.HLP"));
    QFile file(slow);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p style=\"font-size:5000pt\">" + QStringLiteral("あいうえおABC").repeated(2000).toUtf8() + "</p>");
    file.close();
    const auto endViewers = qScopeGuard([&slow] { killHelpViewers(slow); }); // also on a failure
    CommonDialog dialog;
    dialog.setViewerProgram(QStringLiteral(TAVRIN_PROGRAM));
    dialog.setHelpFile(slow);
    press(dialog);
    QCOMPARE(settledHelpViewerCount(slow, 1), 1);
    const qint64 viewer = helpViewerProcesses(slow).first();

    // Busy until the time limit, then idle: the same process, showing a
    // message, answers again.
    QElapsedTimer waited;
    waited.start();
    qint64 before = processorTicks(viewer);
    bool idle = false;
    while (!idle && waited.elapsed() < HelpWatchdog::LimitMs + 20000) {
        QTest::qWait(1000);
        const qint64 now = processorTicks(viewer);
        idle = now >= 0 && now - before < 10; // under a tenth of a second in a second
        before = now;
    }
    QVERIFY2(idle, "the viewer kept a processor busy");
    QVERIFY2(waited.elapsed() > 3000, "the page was not slow: nothing was shown to give up on");
    QCOMPARE(helpViewerProcesses(slow), QList<qint64>{viewer});
    QLocalSocket probe;
    probe.connectToServer(helpViewerServerName(slow, Language::Japanese));
    QVERIFY(probe.waitForConnected(2000));
    QVERIFY(probe.waitForReadyRead(2000));
}

QTEST_MAIN(TestHelpProcess)
#include "tst_helpprocess.moc"
