/*
 * Drives the browser view end to end inside one process: a fixture builds the clock window in a
 * folder of its own, a test writes the options file there, and a WebSwitch given the same folder
 * decides whether to serve. The checks then look from outside, at the notice, the menu entries,
 * the addresses window, a web socket client or a plain TCP connection. The options must be on disk
 * before startAtLaunch is called, and the switch is declared after the form so that it is
 * destroyed first. Tables of rows feed the cases for ports, addresses, window placing, QR codes
 * and window sizes. Interface language, log handler and the provided plug-in entry are shared by
 * the whole process, so a test that changes one holds a guard that puts it back.
 */
#include "addresswindow.h"
#include "freeplace.h"
#include "formfixture.h"
#include "language.h"
#include "linkedview.h"
#include "qrcode.h"
#include "runcontrol.h"
#include "soundprobe.h"
#include "webservice.h"
#include "webtestutil.h"

#include <QAction>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWebSocket>

// The browser view as the program wires it: the real window, its options
// file in the start folder, presses reaching the window's buttons, the view
// loaded through the window's switch (linked in here, in place of its
// plug-in).
class TestWebSharing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The test for the missing part takes this entry away and has
    // to provide it again for those that follow.
    void initTestCase() { provideWebSharing(); }
    void offUnlessAsked();
    void missingPartIsToldAndTheClockRuns();
    void onFromTheOptionsFile();
    void remotePressesTheWindowsButtons();
    void portInUseIsToldAndTheClockRuns();
    void portsThatAreNoPortsAreRefused_data();
    void portsThatAreNoPortsAreRefused();
    void addressesOtherThanThisComputersAreRefused_data();
    void addressesOtherThanThisComputersAreRefused();
    void secretReachesNoLog();
    void switchedByTheUserIsRemembered();
    void freePlace_data();
    void freePlace();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void addressesWindowInEitherLanguage_data();
    void addressesWindowInEitherLanguage();
    void noticeAndMenuInEnglish();

private:
    QString optionsFile(FormFixture &f) const { return QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")); }
    // Takes the lines after enabled=true as raw bytes, so a test can write values that a quint16
    // port could not carry, such as 65536 or abc.
    void writeOptions(FormFixture &f, const QByteArray &web)
    {
        // The file object closes at the end of this helper, so the text is on disk before the
        // caller starts a switch.
        QFile ini(optionsFile(f));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[web]\nenabled=true\n" + web);
    }
};

namespace {

// Finds the notice by object name while events run, since one that follows a name lookup can come
// after startAtLaunch has returned. After five seconds it gives what the last look found, which is
// null if there was no notice.
QMessageBox *shownNotice(Form1 &form)
{
    QMessageBox *notice = nullptr;
    QTest::qWaitFor([&] {
        notice = form.findChild<QMessageBox *>(QStringLiteral("WebNotice"));
        return notice && notice->isVisible();
    }, 5000);
    return notice;
}

// Japanese again when the test ends, whatever it checked.
[[nodiscard]] auto inEnglish()
{
    // The caller has to keep the returned guard in a named variable. Dropped at once, it would
    // bring Japanese back before the first check.
    setInterfaceLanguage(Language::English);
    return qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
}

// The shown texts of the window's labels and buttons, by object name, and
// those cut short: wider than the widget's contents.
QMap<QString, QString> shownTexts(QWidget *w, QStringList *cut)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("title"), w->windowTitle());
    for (QLabel *l : w->findChildren<QLabel *>()) {
        // isVisibleTo asks whether the widget would show if the window did, so texts the user has
        // hidden are left out. A label that holds a picture has an empty text and is passed over
        // too.
        if (!l->isVisibleTo(w) || l->text().isEmpty())
            continue;
        texts.insert(l->objectName(), l->text());
        // Measures the text as a single line against the room inside frame and margins: 210 pixels
        // of text in 200 are cut, 200 in 200 are whole.
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            *cut << l->objectName();
    }
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(w))
            continue;
        texts.insert(b->objectName(), b->text());
        // A button also needs room for its border, which its size hint includes, so the hint is
        // compared here instead of the bare text width.
        if (b->width() < b->sizeHint().width())
            *cut << b->objectName();
    }
    return texts;
}

bool listensOn(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

} // namespace

void TestWebSharing::offUnlessAsked()
{
    FormFixture f;
    Form1 &form = f.start();
    WebSwitch web(&form, f.dir());
    // No port is passed, so the options file alone decides. The tests below also pass 0, for the
    // port in the file, and a port of their own.
    web.startAtLaunch(std::nullopt);
    QVERIFY(!web.isOn());
    QVERIFY(!web.part()); // nothing of the view is loaded
    QVERIFY(!form.findChild<AddressWindow *>());
    QVERIFY(!QFile::exists(optionsFile(f))); // reading the defaults writes nothing
}

// The program installed without its plug-in: asked for at start-up and from
// the menu, the view is refused with a notice and the clock runs on.
void TestWebSharing::missingPartIsToldAndTheClockRuns()
{
    // A null entry provides nothing: the switch looks for the plug-in in the
    // folders beside this test, where there is none.
    plugins::provide(WebPluginName, WebPluginEntry, nullptr);
    // Set before the first check, because a failed QVERIFY returns from the test at once and the
    // later tests need the linked-in view.
    const auto restore = qScopeGuard([] { provideWebSharing(); });
    FormFixture f;
    // A free port leaves the missing part as the one reason to refuse.
    writeWebOptions(optionsFile(f), true, freeLoopbackPort());
    Form1 &form = f.start(1280, 900);
    QMenu menu;
    WebSwitch web(&form, f.dir());
    web.addMenuEntries(&menu);
    web.startAtLaunch(std::nullopt);
    QVERIFY(!web.isOn());
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("WebNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    // A modal notice would block the clock window's buttons, and the click on Command1 below has
    // to get through.
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(notice->text().contains(QStringLiteral("libtavrin-web.so")));
    QVERIFY(notice->text().contains(QStringLiteral("時計はこのまま動きます")));

    // From the menu: told again, in a notice of its own, and the switch stays off.
    const QPointer<QMessageBox> first = notice;
    auto *toggle = menu.findChild<QAction *>(QStringLiteral("WebViewAction"));
    toggle->trigger();
    // Triggering a checkable action checks it by itself, so the switch has to take the mark off
    // again when the start fails.
    QVERIFY(!toggle->isChecked());
    QVERIFY(!menu.findChild<QAction *>(QStringLiteral("WebAddressesAction"))->isEnabled());
    // The pointer turns null when the first notice is destroyed. Waiting for that keeps the next
    // search by name from finding the old notice again.
    QTRY_VERIFY(!first);
    QTRY_VERIFY((notice = form.findChild<QMessageBox *>(QStringLiteral("WebNotice"))) && notice->isVisible());
    f.click("Command1");
    const Int16 t0 = f.state().t;
    f.ticks(2);
    // Compared with at least, so a tick more than the two asked for does no harm.
    QVERIFY(f.state().t >= t0 + 2);
}

// The plain good case: file, service and addresses window have to agree on one port, and the
// window has to come up without getting in the clock's way.
void TestWebSharing::onFromTheOptionsFile()
{
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(optionsFile(f), true, port);
    Form1 &form = f.start(1920, 1080);
    form.move(0, 0);
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    QVERIFY(web.isOn());
    WebSharing *sharing = sharingOf(web);
    QCOMPARE(sharing->service()->port(), port);
    QCOMPARE(sharing->service()->address(), QHostAddress(QHostAddress::LocalHost));

    AddressWindow *w = sharing->addresses();
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    // An active addresses window would take the keyboard from the clock window.
    QVERIFY(!w->isActiveWindow());
    QCOMPARE(w->viewAddress(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QCOMPARE(w->remoteAddress(), QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(sharing->service()->remotePath()));
    // Label3 shows the clock. Its place is mapped to screen coordinates because frameGeometry of a
    // top-level window is given in those.
    const QRect clock(f.find("Label3")->mapToGlobal(QPoint(0, 0)), f.find("Label3")->size());
    QVERIFY2(!w->frameGeometry().intersects(clock), "the addresses cover the clock");
    // The chair can hide the remote's code from a mirrored projector.
    auto *remoteCode = w->findChild<QLabel *>(QStringLiteral("RemoteCode"));
    QVERIFY(remoteCode->isVisible());
    // Hiding has to take away both the code and the written address of the remote, as either one
    // is enough to open it. The code for viewers stays.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("HideRemote")), Qt::LeftButton);
    QVERIFY(!remoteCode->isVisible());
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("RemoteAddress"))->isVisible());
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("ViewCode"))->isVisible());
    // The secret is in the window, and nowhere in the options file.
    QFile ini(optionsFile(f));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Dropping 8 characters removes "/remote/" and leaves the bare secret. The count has to follow
    // that prefix, or the search would be for another string.
    QVERIFY(!ini.readAll().contains(sharing->service()->remotePath().mid(8).toLatin1()));
}

// Sends presses through a real web socket and checks them on the window itself, by caption and
// state, so the whole way from message to button is covered.
void TestWebSharing::remotePressesTheWindowsButtons()
{
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    Form1 &form = f.start();
    // The file says off, which shows that a port given at launch, even 0, turns the view on
    // regardless.
    writeWebOptions(optionsFile(f), false, port);
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(quint16(0)); // --serve: the port of the options file
    QVERIFY(web.isOn());

    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The constructor's argument is the Origin header, set here to the address of the service
    // itself, as a browser would send it for a page loaded from there.
    QWebSocket remote(origin);
    quint64 seq = 0;
    // Connected before the socket opens so that the first message is not missed. The number is
    // kept by reference, so each press carries the newest one received.
    connect(&remote, &QWebSocket::textMessageReceived, this, [&seq](const QString &m) {
        seq = quint64(QJsonDocument::fromJson(m.toUtf8())[QLatin1String("seq")].toDouble());
    });
    remote.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2/live").arg(port).arg(sharingOf(web)->service()->remotePath())));
    // Nothing is pressed until a message with a number has come in, because a press has to say
    // which one it answers.
    QTRY_VERIFY(seq > 0);
    const auto press = [&](const char *button) {
        // With seq at 7 the message for the first button reads {"press":"StartReset","seq":7}.
        remote.sendTextMessage(QStringLiteral(R"({"press":"%1","seq":%2})").arg(QLatin1String(button)).arg(seq));
    };
    press("StartReset");
    QTRY_COMPARE(f.text("Command1"), Caption::Reset);
    // sw is 1 while the clock runs and 0 once it is stopped. The ticks in between show that the
    // remote press really started it.
    QCOMPARE(f.state().sw, Int16(1));
    const Int16 t0 = f.state().t;
    f.ticks(3);
    QVERIFY(f.state().t >= t0 + 3);
    press("StopContinue");
    QTRY_COMPARE(f.text("Command3"), Caption::Continue);
    QCOMPARE(f.state().sw, Int16(0));
}

void TestWebSharing::portInUseIsToldAndTheClockRuns()
{
    FormFixture f;
    QTcpServer squatter;
    // Port 0 lets the system choose a free one. The server lives to the end of the test, so that
    // port stays taken while the view tries it.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    writeWebOptions(optionsFile(f), true, squatter.serverPort());
    Form1 &form = f.start(1280, 900);
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    QVERIFY(!web.isOn());
    // The part is loaded even though the service could not listen, so the addresses window exists
    // and must stay hidden: its addresses would lead to the other program.
    QVERIFY(!sharingOf(web)->addresses()->isVisible());
    auto *notice = form.findChild<QMessageBox *>(QStringLiteral("WebNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(notice->text().contains(QString::number(squatter.serverPort())));
    QVERIFY(notice->text().contains(QStringLiteral("他のプログラム")));
    // Besides naming another program as the holder of the port, the notice has to say how to use a
    // different number.
    QVERIFY(notice->text().contains(QStringLiteral("別の番号を使うには")));
    f.click("Command1");
    const Int16 t0 = f.state().t;
    f.ticks(2);
    QVERIFY(f.state().t >= t0 + 2);
}

// The switch in the room's menu, kept in the options file beside the
// choices the user wrote there.
void TestWebSharing::switchedByTheUserIsRemembered()
{
    FormFixture f;
    writeWebOptions(optionsFile(f), false, freeLoopbackPort());
    Form1 &form = f.start();
    {
        // The block destroys the first switch before the second is made, like a restart of the
        // program. What the second one knows can come only from the options file, and the port is
        // free again.
        QMenu menu;
        WebSwitch web(&form, f.dir());
        web.addMenuEntries(&menu);
        auto *toggle = menu.findChild<QAction *>(QStringLiteral("WebViewAction"));
        auto *addresses = menu.findChild<QAction *>(QStringLiteral("WebAddressesAction"));
        QVERIFY(!toggle->isChecked());
        QVERIFY(!addresses->isEnabled());
        toggle->trigger();
        QVERIFY(web.isOn());
        QVERIFY(toggle->isChecked());
        QVERIFY(addresses->isEnabled());
        // Closing the addresses window does not turn the view off, so its menu entry stays enabled
        // and can bring it back.
        sharingOf(web)->addresses()->close();
        addresses->trigger(); // the addresses window comes back
        QTRY_VERIFY(sharingOf(web)->addresses()->isVisible());
    }
    QMenu menu;
    WebSwitch again(&form, f.dir());
    again.addMenuEntries(&menu);
    again.startAtLaunch(std::nullopt);
    // The file began with the view off and no port is passed here, so being on proves that the
    // user's choice was saved.
    QVERIFY(again.isOn());
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("WebViewAction"))->isChecked());
    menu.findChild<QAction *>(QStringLiteral("WebViewAction"))->trigger();
    QVERIFY(!again.isOn());
    QVERIFY(!sharingOf(again)->addresses()->isVisible());
    // Switching off has to change the enabled entry and leave the address as it was.
    const WebSettings kept = loadWebSettings(optionsFile(f));
    QVERIFY(!kept.enabled);
    QCOMPARE(kept.address, QStringLiteral("127.0.0.1"));
}

void TestWebSharing::portsThatAreNoPortsAreRefused_data()
{
    QTest::addColumn<QByteArray>("port");
    QTest::newRow("zero") << QByteArray("0");
    // Cut to 16 bits, 65536 would become 0 and -1 would become 65535, so the range has to be
    // checked before the value is narrowed.
    QTest::newRow("one past the last port") << QByteArray("65536");
    QTest::newRow("negative") << QByteArray("-1");
    QTest::newRow("letters") << QByteArray("abc");
    // Read as a floating-point number this would be 10000, a valid port, yet it is refused.
    QTest::newRow("a number with an exponent") << QByteArray("1e4");
    // Both halves are good ports. Neither may be picked for the user.
    QTest::newRow("two ports") << QByteArray("8090,8091");
}

// As on the command line: told in the same words, and served on no port at
// all rather than on one the user did not choose. `--serve=PORT` still
// serves on its own port.
void TestWebSharing::portsThatAreNoPortsAreRefused()
{
    QFETCH(QByteArray, port);
    FormFixture f;
    writeOptions(f, "port=" + port + "\naddress=127.0.0.1\n");
    Form1 &form = f.start(1280, 900);
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    QMessageBox *notice = shownNotice(form);
    QVERIFY(notice);
    QVERIFY(!web.isOn());
    QVERIFY(!sharingOf(web)->service()->isListening());
    // Compared with the text of portRefusal, so the wording of the refusal can change in one place
    // without touching this test.
    QVERIFY2(notice->text().contains(portRefusal(QString::fromLatin1(port))), qPrintable(notice->text()));
    QVERIFY(notice->text().contains(QStringLiteral("時計はこのまま動きます")));

    // A second switch on the same form and the same bad file: the port passed at launch has to win
    // over the one written there.
    WebSwitch serve(&form, f.dir());
    const quint16 free = freeLoopbackPort();
    serve.startAtLaunch(free);
    QVERIFY(serve.isOn());
    QCOMPARE(sharingOf(serve)->service()->port(), free);
}

void TestWebSharing::addressesOtherThanThisComputersAreRefused_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("listen"); // empty: refused

    // A name counts as the address it resolves to, whatever its case, and the service reports the
    // number.
    QTest::newRow("localhost") << QByteArray("localhost") << "127.0.0.1";
    QTest::newRow("localhost in capitals") << QByteArray("LocalHost") << "127.0.0.1";
    QTest::newRow("a name that cannot be") << QByteArray("not an address") << "";
    QTest::newRow("two addresses") << QByteArray("127.0.0.1,127.0.0.2") << "";
    QTest::newRow("an address of another computer") << QByteArray("192.0.2.1") << "";
}

// An address that narrows where the view listens is kept to, or the view
// does not start: it never listens on more than the user wrote.
void TestWebSharing::addressesOtherThanThisComputersAreRefused()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, listen);
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeOptions(f, "port=" + QByteArray::number(port) + "\naddress=" + address + "\n");
    Form1 &form = f.start(1280, 900);
    WebSwitch web(&form, f.dir());
    // A name is looked up away from the window's thread, which keeps ticking.
    soundprobe::TickWatch clock(20);
    web.startAtLaunch(std::nullopt);
    WebService *service = sharingOf(web)->service();
    if (!listen.isEmpty()) {
        // The lookup can still be under way when startAtLaunch returns, so the result is waited
        // for and not read at once.
        QTRY_VERIFY_WITH_TIMEOUT(web.isOn(), 5000);
        QCOMPARE(service->address(), QHostAddress(listen));
        QCOMPARE(service->port(), port);
        QTRY_VERIFY(sharingOf(web)->addresses()->isVisible());
        QCOMPARE(sharingOf(web)->addresses()->viewAddress(), QStringLiteral("http://%1:%2/").arg(listen).arg(port));
    } else {
        QMessageBox *notice = shownNotice(form);
        QVERIFY(notice);
        QVERIFY(!web.isOn());
        // Tried from outside, so a service left listening would show even if the switch says it is
        // off.
        QVERIFY(!listensOn(port));
        QVERIFY2(notice->text().contains(QStringLiteral("このコンピューター")), qPrintable(notice->text()));
        // Nothing to do with the port: no advice to take another.
        QVERIFY2(!notice->text().contains(QStringLiteral("別の番号")), qPrintable(notice->text()));
    }
    // A lookup on the window's own thread would stop its ticks and show up here as one long gap.
    QVERIFY2(clock.longestGapMs() < 500, qPrintable(QString::number(clock.longestGapMs())));
}

namespace {
// A Qt message handler is a plain function and can capture nothing, so the list it fills is
// reached through this pointer. It is set only while the test for the secret runs.
QStringList *g_logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_logged->append(QString::fromLatin1(context.category) + QLatin1String(": ") + message);
}
} // namespace

// Every category of Qt's and the program's at every level, as with
// QT_LOGGING_RULES='*=true': the remote's secret is in none of it, while
// the addresses window is shown, painted, hidden and the remote used.
void TestWebSharing::secretReachesNoLog()
{
    QStringList logged;
    g_logged = &logged;
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    // Installed before the fixture is built, so messages from start-up are caught as well.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // Made outside the block below, so the view is torn down while messages are still being kept.
    // The handler goes back before the pointer is cleared, as it would otherwise write through
    // null.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        g_logged = nullptr;
    });
    // Kept outside the block because the service that holds it is gone by the time the messages
    // are searched.
    QString secret;
    {
        FormFixture f;
        const quint16 port = freeLoopbackPort();
        writeWebOptions(optionsFile(f), true, port);
        Form1 &form = f.start(1920, 1080);
        WebSwitch web(&form, f.dir());
        web.startAtLaunch(std::nullopt);
        QVERIFY(web.isOn());
        secret = sharingOf(web)->service()->remotePath().mid(QStringLiteral("/remote/").size());
        AddressWindow *w = sharingOf(web)->addresses();
        QTRY_VERIFY(w->isVisible());
        // Grabbing renders the window into a picture, which runs the painting code for the texts
        // and codes now shown.
        w->grab();
        auto *hide = w->findChild<QPushButton *>(QStringLiteral("HideRemote"));
        // The first click hides the remote's code and address, the second shows them again.
        QTest::mouseClick(hide, Qt::LeftButton);
        QTest::mouseClick(hide, Qt::LeftButton);
        QWebSocket remote(QStringLiteral("http://127.0.0.1:%1").arg(port));
        // The secret is part of this address. The client socket logs in the same process, so its
        // messages are searched too.
        remote.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2/live").arg(port).arg(sharingOf(web)->service()->remotePath())));
        QTRY_COMPARE(remote.state(), QAbstractSocket::ConnectedState);
        remote.sendTextMessage(QStringLiteral(R"({"press":"StartReset","seq":1})"));
        QTRY_COMPARE(f.text("Command1"), Caption::Reset);
        w->grab();
    }
    // Guards the search below: a wrongly cut piece could be absent from the log while the real
    // secret is in it.
    QVERIFY(secret.size() == 22);
    QVERIFY(logged.size() > 100); // the debug output was on
    for (const QString &m : std::as_const(logged))
        QVERIFY2(!m.contains(secret), qPrintable(m));
}

void TestWebSharing::freePlace_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QList<QRect>>("keepClear");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");

    const QRect screen(0, 0, 1920, 1080);
    const QRect clock(300, 180, 1320, 420);
    const QRect banners(0, 600, 1920, 250);
    const QRect strip(0, 0, 600, 75);
    // The parts of a maximised window to keep clear: the clock from y 180 to 600, the banners from
    // there to 850, and a strip in the top left corner.
    const QList<QRect> full{clock, banners, strip};
    // The window ends at 100 + 632 = 732, and a gap of 8 gives x 740. The top lines up with the
    // window's.
    QTest::newRow("right of a restored window")
        << QRect(100, 100, 632, 440) << QList<QRect>{} << QSize(500, 300) << QRect(740, 100, 500, 300);
    // On the right it would need 1832 + 8 + 500 = 2340, past the screen's 1920. On the left it
    // starts at 1200 - 8 - 500 = 692.
    QTest::newRow("left of a window at the right edge")
        << QRect(1200, 100, 632, 440) << QList<QRect>{} << QSize(500, 300) << QRect(692, 100, 500, 300);
    // Placed at y 8 it ends at 168, clear of the clock at 180. Against the right edge x is 1920 -
    // 8 - 800 = 1112, well past the strip's end at 600.
    QTest::newRow("above the clock of a maximised window")
        << screen << full << QSize(800, 160) << QRect(1112, 8, 800, 160);
    // At 200 high it would reach 208 and cover the clock. Set 8 above the bottom edge it starts at
    // 1080 - 8 - 200 = 872, below the banners' end at 850.
    QTest::newRow("below the banners when too tall for above")
        << screen << full << QSize(800, 200) << QRect(1112, 872, 800, 200);
    const QRect titleBar(0, 0, 1920, 30);
    // The title bar ends at 30, so y becomes 38 and the bottom 168, still above the clock.
    QTest::newRow("under the title bar, which is kept clear, above the clock")
        << screen << QList<QRect>{titleBar, clock, banners, strip} << QSize(800, 130) << QRect(1112, 38, 800, 130);
    // 400 fits neither the 180 above the clock nor the 230 below the banners, and the 300 on each
    // side of the clock is too narrow for 800. An empty rectangle stands for no place.
    QTest::newRow("nowhere when too big for any free place")
        << screen << full << QSize(800, 400) << QRect();
}

void TestWebSharing::freePlace()
{
    QFETCH(QRect, mainFrame);
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    // The leading colons pick the free function, since inside the class the bare name means this
    // test method.
    QCOMPARE(::freePlace(QRect(0, 0, 1920, 1080), mainFrame, keepClear, size), expected);
}

void TestWebSharing::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("module");
    QTest::newRow("view address, small modules") << "http://192.168.10.23:8080/" << 2;
    // Mixed case, a hyphen and an underscore: a reader that gives back one letter in the wrong
    // case fails the comparison.
    QTest::newRow("remote address") << "http://192.168.10.23:8080/remote/q2Zs-Vd7K0b_1xYtRmA9pQ" << 4;
}

// The code read back by a QR reader is the address, character for character.
void TestWebSharing::qrCodeReadsBack()
{
    QFETCH(QString, text);
    QFETCH(int, module);
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) {
        // scripts/test.sh installs zbar-tools and sets this: there, no reader is a failure.
        if (qEnvironmentVariableIntValue("TAVRIN_REQUIRE_QR_READER") == 1)
            QFAIL("zbarimg (zbar-tools) is not installed (TAVRIN_REQUIRE_QR_READER is set)");
        qWarning("*** QR CODE READ-BACK SKIPPED: zbarimg (zbar-tools) is not installed. Nothing was "
                 "checked; run it through scripts/test.sh. ***");
        QSKIP("zbarimg (zbar-tools) is not installed");
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    QVERIFY(qrCodeImage(text, module).save(png));
    QProcess p;
    // With --raw the reader prints the bare text without a code type before it. The line end it
    // adds is trimmed before comparing.
    p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), text);
}

void TestWebSharing::addressesWindowInEitherLanguage_data()
{
    QTest::addColumn<QSize>("form");
    QTest::newRow("maximised on 1920x1080") << QSize(1920, 1080);
    QTest::newRow("restored at 632x407") << QSize(632, 407);
}

// Switched while shown: the addresses window speaks English, every text
// whole, still clear of the clock, and back in Japanese as before.
void TestWebSharing::addressesWindowInEitherLanguage()
{
    QFETCH(QSize, form);
    FormFixture f;
    writeWebOptions(optionsFile(f), true, freeLoopbackPort());
    Form1 &window = f.start(form.width(), form.height());
    window.move(0, 0);
    WebSwitch web(&window, f.dir());
    web.startAtLaunch(std::nullopt);
    AddressWindow *w = sharingOf(web)->addresses();
    QTRY_VERIFY(w->isVisible());
    // Fixed addresses from a documentation range, so the expected texts do not depend on the
    // networks of the computer running the test.
    const QStringList others{QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.8")};
    w->setAddresses(w->viewAddress(), w->remoteAddress(), others);
    // Called after the extra addresses are in, so that the place checked below is one chosen with
    // them shown.
    w->showBeside();
    QStringList cut;
    const QMap<QString, QString> japanese = shownTexts(w, &cut);
    QCOMPARE(japanese.value(QStringLiteral("ViewHeading")), QStringLiteral("時計の表示（会場のだれでも）"));
    QCOMPARE(japanese.value(QStringLiteral("OtherAddresses")), QStringLiteral("ほかのアドレス: 192.0.2.7、192.0.2.8"));
    const QRect clock(f.find("Label3")->mapToGlobal(QPoint(0, 0)), f.find("Label3")->size());
    QVERIFY(!w->frameGeometry().intersects(clock));

    {
        const auto back = inEnglish();
        // The window may take up the language only when events run, so the title is waited for
        // before the other texts are read.
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Browser view addresses"));
        QVERIFY2(!w->frameGeometry().intersects(clock), "the addresses cover the clock");
        // shownTexts only adds to this list, so names from an earlier call would count against
        // this one.
        cut.clear();
        const QMap<QString, QString> english = shownTexts(w, &cut);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            QVERIFY2(japaneseIn(it.value()).isEmpty(), qPrintable(it.key() + QLatin1String(": ") + it.value()));
        QCOMPARE(english.value(QStringLiteral("OtherAddresses")), QStringLiteral("Other addresses: 192.0.2.7, 192.0.2.8"));
        QCOMPARE(english.value(QStringLiteral("Pages")), QStringLiteral("Open pages: 0"));
        // English texts can make the window larger, and it still has to lie wholly on the screen.
        QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("HideRemote")), Qt::LeftButton);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("RemoteHeading"))->text(), QStringLiteral("Remote control (hidden)"));
        w->setAddresses(w->viewAddress(), w->remoteAddress(), {}, true);
        QVERIFY(japaneseIn(w->findChild<QLabel *>(QStringLiteral("OtherAddresses"))->text()).isEmpty());
        // Puts back the addresses, and the next click the hidden remote, so that the Japanese
        // texts can be compared with those taken at the start.
        w->setAddresses(w->viewAddress(), w->remoteAddress(), others);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("HideRemote")), Qt::LeftButton);
    }
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("ブラウザ表示のアドレス"));
    cut.clear();
    // Compares the whole map, so a label that vanished or appeared fails the test as well as a
    // changed text.
    QCOMPARE(shownTexts(w, &cut), japanese);
    QVERIFY(cut.isEmpty());

    // Moved by the user: it stays there, its texts whole.
    const QPoint moved = w->pos() + QPoint(0, 20);
    w->move(moved);
    const auto back = inEnglish();
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("Browser view addresses"));
    shownTexts(w, &cut);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
    // The position the user chose has to hold through a change of language, though the window
    // found its own place before.
    QCOMPARE(w->pos(), moved);
}

// The notice of a view that cannot start, and the view's menu entries,
// which follow a switch both ways.
void TestWebSharing::noticeAndMenuInEnglish()
{
    FormFixture f;
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    writeWebOptions(optionsFile(f), true, squatter.serverPort());
    Form1 &form = f.start(1280, 900);
    QMenu menu;
    WebSwitch web(&form, f.dir());
    web.addMenuEntries(&menu);
    auto *toggle = menu.findChild<QAction *>(QStringLiteral("WebViewAction"));
    auto *addresses = menu.findChild<QAction *>(QStringLiteral("WebAddressesAction"));
    // Taken before the switch to English, to compare with once the guard has turned the language
    // back.
    const QString toggleJa = toggle->text();
    const QString addressesJa = addresses->text();
    QCOMPARE(toggleJa, QStringLiteral("ブラウザに時計を表示（同じネットワークの機器から）"));
    {
        const auto back = inEnglish();
        // Checked without waiting: the menu entries have to change within the call that sets the
        // language.
        QCOMPARE(toggle->text(), QStringLiteral("Show the clock in a browser (devices on the same network)"));
        QCOMPARE(addresses->text(), QStringLiteral("Browser view addresses and QR codes"));
        // Started while English is on, so the notice is made in that language from the beginning.
        web.startAtLaunch(std::nullopt);
        QMessageBox *notice = shownNotice(form);
        QVERIFY(notice);
        QVERIFY(!web.isOn());
        const QString text = notice->text();
        QVERIFY2(japaneseIn(text).isEmpty(), qPrintable(text));
        // The notice holds the full path of the options file, so the fixture's folder must have no
        // Japanese in its name or the check above would fail.
        QVERIFY2(text.contains(QString::number(squatter.serverPort())) && text.contains(optionsFile(f))
                     && text.endsWith(QLatin1String("The clock keeps running.")),
                 qPrintable(text));
    }
    QCOMPARE(toggle->text(), toggleJa);
    QCOMPARE(addresses->text(), addressesJa);
}

// Makes a full QApplication, which the widgets need. The include after it brings in the
// meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestWebSharing)
#include "tst_websharing.moc"
