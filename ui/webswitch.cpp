/*
 * Stands between the window's menu and the browser view's plug-in, which is loaded only when the
 * view is first wanted. load() hands the plug-in a WebHost with the clock source, the programme
 * and callbacks, and keeps the resulting part in m_part; until then isOn() is false. The part
 * reports back through switched, which refreshes the menu, and tell, which opens a notice.
 */
#include "webswitch.h"

#include "form1.h"
#include "language.h"
#include "notice.h"
#include "options.h"
#include "plugins.h"
#include "session.h"
#include "speakermessage.h"
#include "webpart.h"
#include "websettings.h"

#include <QMenu>
#include <QMessageBox>

WebSwitch::WebSwitch(Form1 *form, const QString &startDirectory)
    : QObject(form)
    , m_form(form)
    , m_startDirectory(startDirectory)
{
}

WebSwitch::~WebSwitch() = default;

// Must run before the plug-in is loaded: load() copies these values into the WebHost, and a later
// call does not reach an existing part.
void WebSwitch::attachProgramme(const Session *session, SpeakerMessage *message, std::function<bool()> nextTalk)
{
    m_session = session;
    m_message = message;
    m_nextTalk = std::move(nextTalk);
}

void WebSwitch::startAtLaunch(std::optional<quint16> servePort)
{
    // The settings are read here first, so a launch that does not want the view never loads the
    // plug-in.
    if (!servePort && !loadWebSettings(OptionsFile(m_startDirectory).path()).enabled)
        return;
    if (WebPart *part = load())
        part->startAtLaunch(servePort);
}

void WebSwitch::setEnabledByUser(bool on)
{
    // Switching off does not load the plug-in; without a part there is nothing to stop.
    if (WebPart *part = on ? load() : m_part.get())
        part->setEnabledByUser(on);
    // The click has already toggled the tick. This sets it to the real state: unticked after a
    // failed load, or while a name is still being looked up.
    refreshMenu();
}

bool WebSwitch::isOn() const
{
    return m_part && m_part->isOn();
}

void WebSwitch::addMenuEntries(QMenu *menu)
{
    menu->addSeparator();
    m_switchAction = menu->addAction(QString(), this, &WebSwitch::setEnabledByUser);
    m_switchAction->setObjectName(QStringLiteral("WebViewAction"));
    m_switchAction->setCheckable(true);
    m_addressesAction = menu->addAction(QString(), this, [this] {
        if (m_part)
            m_part->showAddresses();
    });
    m_addressesAction->setObjectName(QStringLiteral("WebAddressesAction"));
    connect(menu, &QMenu::aboutToShow, this, &WebSwitch::refreshMenu);
    connect(languageNotifier(), &LanguageNotifier::changed, this, &WebSwitch::retranslate);
    retranslate();
    refreshMenu();
}

void WebSwitch::retranslate()
{
    if (!m_switchAction)
        return;
    m_switchAction->setText(tr("ブラウザに時計を表示（同じネットワークの機器から）"));
    m_addressesAction->setText(tr("ブラウザ表示のアドレスと QR コード"));
}

void WebSwitch::refreshMenu()
{
    if (!m_switchAction)
        return;
    // setChecked does not emit triggered, so this cannot call setEnabledByUser again.
    m_switchAction->setChecked(isOn());
    m_addressesAction->setEnabled(isOn());
}

WebPart *WebSwitch::load()
{
    if (m_part || !m_form)
        return m_part.get();
    QString why;
    const auto open = plugins::entryAs<OpenWebPart>(WebPluginName, WebPluginEntry, &why);
    // A failure is not remembered, so the next request tries to load again.
    if (!open) {
        tell(tr("ブラウザ表示を始められませんでした。%1\n\n時計はこのまま動きます。").arg(why));
        return nullptr;
    }
    WebHost host;
    host.window = m_form;
    host.source = m_form->clockSource();
    host.press = [form = m_form](RunButton button) {
        if (form)
            form->press(button);
    };
    host.startDirectory = m_startDirectory;
    host.switched = [this](bool) { refreshMenu(); };
    host.tell = [this](const QString &text) { tell(text); };
    host.session = m_session;
    host.message = m_message;
    host.nextTalk = m_nextTalk;
    m_part.reset(open(host));
    return m_part.get();
}

// Never modal, and where the window's own notices stand.
void WebSwitch::tell(const QString &text)
{
    // A new notice replaces the one still open, so they do not pile up.
    if (m_notice)
        m_notice->close();
    m_notice = openNotice(m_form, QStringLiteral("WebNotice"), text);
}
