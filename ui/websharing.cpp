/*
 * Serves one window's clock to browsers. A start, at launch or by the user, goes through switchOn,
 * which refuses an unusable port from the options file and otherwise serves at once or after
 * looking up a host name. serve starts the service, then fills and shows the addresses window;
 * refusals and completed starts are reported through the host's callbacks. A look-up answers
 * later, from the event loop, so m_lookup and m_lookupTicket decide whether its answer still
 * counts.
 */
#include "websharing.h"

#include "addresswindow.h"
#include "bindaddress.h"
#include "webservice.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>
#include <utility>

WebSharing::WebSharing(const WebHost &host)
    : m_host(host)
    , m_file(host.startDirectory)
    , m_settings(loadWebSettings(m_file.path()))
{
    m_service = new WebService(host.source, this);
    m_service->attachProgramme(host.session, host.message, host.nextTalk);
    connect(m_service, &WebService::pressRequested, this, [this](RunButton button) {
        if (m_host.press)
            m_host.press(button);
    });
    m_addresses = new AddressWindow(host.window, host.source);
    connect(m_service, &WebService::pagesChanged, m_addresses, &AddressWindow::setPages);
}

// The addresses window is the timer window's child, so that it stands above
// the window; it goes with this view, not with the window.
WebSharing::~WebSharing()
{
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    // m_addresses is a QPointer: if the timer window has already destroyed its child, it is null
    // and this deletes nothing.
    delete m_addresses;
}

AddressWindow *WebSharing::addresses() const
{
    return m_addresses;
}

void WebSharing::startAtLaunch(std::optional<quint16> servePort)
{
    // A port given at launch, say 8080, overrides the file's, even an unreadable one. A given 0
    // means the file's port, whether or not the file enables the view; with none given, the file's
    // enabled setting decides.
    if (servePort && *servePort)
        switchOn(*servePort, false);
    else if (servePort || m_settings.enabled)
        switchOn(m_settings.port, true);
}

void WebSharing::setEnabledByUser(bool on)
{
    // A failed write only brings a notice; the switch below still takes effect for this run.
    const OptionWrite written = m_file.write(QStringLiteral("web/enabled"), on);
    if (!written.ok)
        tell(tr("オプションファイル「%1」に選択を保存できませんでした。\n%2\n\n"
                "この選択は、次に起動したときには元に戻ります。")
                 .arg(m_file.path(), written.reason));
    if (on)
        switchOn(m_settings.port, true);
    else
        switchOff();
}

bool WebSharing::isOn() const
{
    return m_service->isListening();
}

void WebSharing::switchOn(quint16 port, bool portFromFile)
{
    if (portFromFile && !m_settings.badPort.isEmpty()) {
        refuseToServe(tr("オプションファイル「%1」の [web] port: %2\nブラウザ表示は始めていません。")
                          .arg(m_file.path(), portRefusal(m_settings.badPort)));
        return;
    }
    // Already serving on this port: nothing restarts, and the host is not told again.
    if (isOn() && m_service->port() == port)
        return;
    const BindRequest bind = bindRequest(m_settings);
    if (bind.isName())
        lookUpThenServe(bind.name, port);
    else
        serve(bind.address, port);
}

// A name is looked up on a thread of Qt's own, so a name server that does
// not answer never holds up the clock.
void WebSharing::lookUpThenServe(const QString &name, quint16 port)
{
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    // The answer may come before lookupHost returns its number.
    const int ticket = ++m_lookupTicket;
    m_lookup = QHostInfo::lookupHost(name, this, [this, name, port, ticket](const QHostInfo &found) {
        // With look-up 1 still pending, a second call raises the ticket to 2; a late answer to 1
        // then finds 1 != 2 and is dropped.
        if (ticket != m_lookupTicket)
            return;
        m_lookup = -1;
        // The look-up's error is not read: a failed one brings an empty list, and a null result
        // here is what refuses.
        const QHostAddress own = ownAddressAmong(found.addresses(), QNetworkInterface::allAddresses());
        if (own.isNull()) {
            refuseToServe(tr("オプションファイル「%1」の [web] address=%2 は、このコンピューターの"
                             "アドレスでも名前でもないため、ブラウザ表示を始めていません。\n"
                             "このコンピューターのアドレス（例: 192.168.1.20）か名前を書くか、"
                             "すべてのアドレスで待ち受けるなら空にしてください。")
                              .arg(m_file.path(), name));
            return;
        }
        serve(own, port);
    });
}

void WebSharing::serve(const QHostAddress &address, quint16 port)
{
    const ServeResult r = m_service->start(address, port);
    if (!r.ok) {
        QString why = r.error;
        if (r.portIsTheCause)
            why += QStringLiteral("\n\n")
                + tr("別の番号を使うには、オプションファイル「%1」の [web] に port=番号 を"
                     "書くか、tavrin --serve=番号 で起動してください。")
                       .arg(m_file.path());
        refuseToServe(why);
        return;
    }
    QStringList others;
    bool thisComputerOnly = false;
    const QString host = hostForAddresses(&others, &thisComputerOnly);
    const QString base = QStringLiteral("http://%1:%2").arg(host).arg(m_service->port());
    m_addresses->setAddresses(base + WebService::viewPath(), base + m_service->remotePath(), others, thisComputerOnly);
    // pagesChanged reports only later changes, so the window gets the current pages before it is
    // shown.
    m_addresses->setPages(m_service->connectedPages());
    m_addresses->showBeside();
    tellSwitched(true);
}

void WebSharing::refuseToServe(const QString &why)
{
    tell(tr("%1時計はこのまま動きます。").arg(why));
    // Lets the host take back a menu tick that the user's click has already set.
    tellSwitched(false);
}

void WebSharing::showAddresses()
{
    if (isOn())
        m_addresses->showBeside();
}

void WebSharing::switchOff()
{
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    m_lookup = -1;
    // An answer already on its way would otherwise start the service again after it was switched
    // off.
    ++m_lookupTicket;
    m_service->stop();
    m_addresses->hide();
    tellSwitched(false);
}

QString WebSharing::hostForAddresses(QStringList *others, bool *thisComputerOnly) const
{
    const QHostAddress bound = m_service->address();
    // Bound to one address, the service answers on that alone, so it is the only one shown and
    // both outputs keep the caller's initial values.
    if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4 && bound != QHostAddress::AnyIPv6)
        return hostText(bound);
    const QList<QHostAddress> found = reachableAddresses();
    if (found.isEmpty()) {
        *thisComputerOnly = true;
        return QStringLiteral("127.0.0.1");
    }
    // The first address goes into the links and the rest into others: of A, B and C, A is returned
    // and B and C are listed.
    for (qsizetype i = 1; i < found.size(); ++i)
        *others << hostText(found[i]);
    return hostText(found.first());
}

void WebSharing::tell(const QString &text)
{
    if (m_host.tell)
        m_host.tell(text);
}

void WebSharing::tellSwitched(bool on)
{
    if (m_host.switched)
        m_host.switched(on);
}

WebPart *openWebSharing(const WebHost &host)
{
    // The caller owns the new object, which has no QObject parent.
    return new WebSharing(host);
}
