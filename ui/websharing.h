#pragma once

#include "options.h"
#include "webpart.h"
#include "websettings.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AddressWindow;
class WebService;

// The browser view of one window: the service that serves its clock, the
// window with the addresses, and the notice when the service cannot start.
// Presses from the remote go to the host's press, that is the window's own
// buttons. This is the part in the plug-in; WebSwitch is the program's side.
class WebSharing : public QObject, public WebPart
{
    Q_OBJECT

public:
    explicit WebSharing(const WebHost &host);
    ~WebSharing() override;

    void startAtLaunch(std::optional<quint16> servePort) override;
    void setEnabledByUser(bool on) override;
    bool isOn() const override;
    void showAddresses() override;

    WebService *service() const { return m_service; }
    AddressWindow *addresses() const;

private:
    void switchOn(quint16 port, bool portFromFile);
    void lookUpThenServe(const QString &name, quint16 port);
    void serve(const QHostAddress &address, quint16 port);
    void refuseToServe(const QString &why);
    void switchOff();
    void tell(const QString &text);
    void tellSwitched(bool on);
    // The host of the addresses shown; `others` the more this computer
    // answers on, or `thisComputerOnly` without a network.
    QString hostForAddresses(QStringList *others, bool *thisComputerOnly) const;

    WebHost m_host;
    OptionsFile m_file;
    WebSettings m_settings;
    WebService *m_service = nullptr;
    QPointer<AddressWindow> m_addresses;
    // The look-up of the options file's address name, while it runs.
    int m_lookup = -1;
    int m_lookupTicket = 0;
};

// A new view for the host: what the plug-in's entry gives (an OpenWebPart).
WebPart *openWebSharing(const WebHost &host);
