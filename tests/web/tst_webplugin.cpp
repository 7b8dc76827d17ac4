#include "formfixture.h"
#include "language.h"
#include "runcontrol.h"
#include "session.h"
#include "speakermessage.h"
#include "webswitch.h"
#include "webtestutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QWebSocket>

// The browser view as the program has it: this test links none of the
// view's code and loads the real plug-in from the build tree, so what
// crosses between them (the window's clock source and its signal, the
// press, the window as parent, the virtual calls; the session's programme
// and the message to the speaker with their signals) is what the program
// uses.
class TestWebPlugin : public QObject
{
    Q_OBJECT

private slots:
    // First, so that the plug-in is loaded with English already chosen.
    void theLoadedViewSpeaksTheInterfaceLanguage();
    void theLoadedViewShowsAndPressesTheWindow();
    void theLoadedViewShowsAndChangesTheSession();
};

namespace {

QString pageAt(const QString &url)
{
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url))));
    QTest::qWaitFor([&] { return reply->isFinished(); }, 5000);
    return QString::fromUtf8(reply->readAll());
}

} // namespace

// The program started in English loads the view: the plug-in's own texts,
// its window's and its pages', come in English from the catalogues it
// brings, and follow a switch back to Japanese.
void TestWebPlugin::theLoadedViewSpeaksTheInterfaceLanguage()
{
    setInterfaceLanguage(Language::English);
    const auto japanese = qScopeGuard([] { setInterfaceLanguage(Language::Japanese); });
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, port);
    Form1 &form = f.start();
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    QVERIFY2(web.isOn(), "the plug-in did not load or the service did not start");
    auto *addresses = form.findChild<QWidget *>(QStringLiteral("WebAddresses"));
    QVERIFY(addresses);
    QTRY_COMPARE(addresses->windowTitle(), QStringLiteral("Browser view addresses"));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QString page = pageAt(base);
    QVERIFY2(page.contains(QLatin1String("<html lang=\"en\"")) && page.contains(QLatin1String("<title>Tavrin conference timer</title>")),
             qPrintable(page.left(300)));

    setInterfaceLanguage(Language::Japanese);
    QTRY_COMPARE(addresses->windowTitle(), QStringLiteral("ブラウザ表示のアドレス"));
    page = pageAt(base);
    QVERIFY2(page.contains(QLatin1String("<html lang=\"ja\">")) && page.contains(QStringLiteral("<title>学会タイマー Tavrin</title>")),
             qPrintable(page.left(300)));
}

void TestWebPlugin::theLoadedViewShowsAndPressesTheWindow()
{
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, port);
    Form1 &form = f.start();
    WebSwitch web(&form, f.dir());
    web.startAtLaunch(std::nullopt);
    QVERIFY2(web.isOn(), "the plug-in did not load or the service did not start");

    // The remote's address, read off the addresses window as the chair reads it.
    auto *addresses = form.findChild<QWidget *>(QStringLiteral("WebAddresses"));
    QVERIFY(addresses);
    QTRY_VERIFY(addresses->isVisible());
    const QString remote = addresses->findChild<QLabel *>(QStringLiteral("RemoteAddress"))->text();
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QVERIFY2(remote.startsWith(origin + QStringLiteral("/remote/")), qPrintable(remote));

    QWebSocket page(origin);
    QString shown;
    quint64 seq = 0;
    connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString &m) {
        const QJsonDocument d = QJsonDocument::fromJson(m.toUtf8());
        seq = quint64(d[QLatin1String("seq")].toDouble());
        if (d[QLatin1String("face")].isObject())
            shown = d[QLatin1String("face")][QLatin1String("text")].toString();
    });
    page.open(QUrl(QString(remote).replace(QLatin1String("http:"), QLatin1String("ws:")) + QStringLiteral("/live")));
    QTRY_COMPARE(shown, f.text("Label3"));

    // A press from the page reaches the window's button; the window's ticks
    // reach the page.
    page.sendTextMessage(QStringLiteral(R"({"press":"StartReset","seq":%1})").arg(seq));
    QTRY_COMPARE(f.text("Command1"), Caption::Reset);
    const QString before = f.text("Label3");
    f.ticks(3);
    QVERIFY(f.text("Label3") != before);
    QTRY_COMPARE(shown, f.text("Label3"));

    web.setEnabledByUser(false);
    QVERIFY(!web.isOn());
    QTRY_VERIFY(page.state() != QAbstractSocket::ConnectedState);
}

void TestWebPlugin::theLoadedViewShowsAndChangesTheSession()
{
    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, port);
    Form1 &form = f.start();
    WebSwitch web(&form, f.dir());
    Session session;
    SpeakerMessage message;
    int steps = 0;
    web.attachProgramme(&session, &message, [&] {
        ++steps;
        return session.setCurrent(session.nextIndex());
    });
    web.startAtLaunch(std::nullopt);
    QVERIFY2(web.isOn(), "the plug-in did not load or the service did not start");
    auto *addresses = form.findChild<QWidget *>(QStringLiteral("WebAddresses"));
    QVERIFY(addresses);
    const QString remote = addresses->findChild<QLabel *>(QStringLiteral("RemoteAddress"))->text();
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QWebSocket page(origin);
    QString title;
    QString said;
    quint64 seq = 0;
    connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString &m) {
        const QJsonDocument d = QJsonDocument::fromJson(m.toUtf8());
        seq = quint64(d[QLatin1String("seq")].toDouble());
        if (d[QLatin1String("session")].isObject())
            title = d[QLatin1String("session")][QLatin1String("current")][QLatin1String("title")].toString();
        if (d[QLatin1String("message")].isObject())
            said = d[QLatin1String("message")][QLatin1String("text")].toString();
    });
    page.open(QUrl(QString(remote).replace(QLatin1String("http:"), QLatin1String("ws:")) + QStringLiteral("/live")));
    QTRY_COMPARE(page.state(), QAbstractSocket::ConnectedState);

    // The program's session and message, changed here, reach the page...
    Programme p;
    for (const char *t : {"一つ目", "二つ目"}) {
        Talk talk;
        talk.title = QString::fromUtf8(t);
        talk.talkMinutes = 12;
        talk.discussionMinutes = 3;
        p.talks.append(talk);
    }
    session.load(p, QString());
    QTRY_COMPARE(title, QStringLiteral("一つ目"));
    message.show(QStringLiteral("時間です"));
    QTRY_COMPARE(said, QStringLiteral("時間です"));
    // ... and the page's requests reach them.
    page.sendTextMessage(QStringLiteral(R"({"press":"NextTalk","seq":%1})").arg(seq));
    QTRY_COMPARE(title, QStringLiteral("二つ目"));
    QCOMPARE(steps, 1);
    page.sendTextMessage(QStringLiteral(R"({"message":""})"));
    QTRY_VERIFY(!message.isShown());
    QTRY_COMPARE(said, QString());
}

QTEST_MAIN(TestWebPlugin)
#include "tst_webplugin.moc"
