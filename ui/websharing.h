#pragma once

#include "options.h"
#include "websettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AddressWindow;
class Form1;
class QAction;
class QMenu;
class QMessageBox;
class WebService;

// The browser view of one window: the service that serves its clock, the
// window with the addresses, and the notice when the service cannot start.
// Presses from the remote go to the form's own buttons.
class WebSharing : public QObject
{
    Q_OBJECT

public:
    // The options file is the one in `startDirectory`, as for the room.
    WebSharing(Form1 *form, const QString &startDirectory);
    ~WebSharing() override;

    // At start-up: on when the options file says so, or when `--serve` asked
    // for it (`port` 0: the port of the options file).
    void startAtLaunch(std::optional<quint16> servePort);
    // From the menu: on or off, and remembered in the options file.
    void setEnabledByUser(bool on);
    // The switch and the addresses window, at the end of the room's menu.
    void addMenuEntries(QMenu *menu);

    bool isOn() const;
    WebService *service() const { return m_service; }
    AddressWindow *addresses() const { return m_addresses; }

signals:
    void switched(bool on);

private:
    bool switchOn(quint16 port);
    void switchOff();
    void tell(const QString &text);
    void refreshMenu();
    QString hostForAddresses(QString *others) const;

    QPointer<Form1> m_form;
    OptionsFile m_file;
    WebSettings m_settings;
    WebService *m_service = nullptr;
    AddressWindow *m_addresses = nullptr;
    QPointer<QMessageBox> m_notice;
    QAction *m_switchAction = nullptr;
    QAction *m_addressesAction = nullptr;
};
