#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Form1;
class QAction;
class QMenu;
class QMessageBox;
class Session;
class SpeakerMessage;
class WebPart;

// The program's side of the browser view: its entries in the room's menu,
// which look the same before the view is loaded, and the view itself
// (WebPart, in the plug-in "tavrin-web"), loaded the first time it is
// switched on. When the plug-in cannot be had, a notice says so beside the
// clock and the clock runs on.
class WebSwitch : public QObject
{
    Q_OBJECT

public:
    // The options file is the one in `startDirectory`, as for the room.
    WebSwitch(Form1 *form, const QString &startDirectory);
    ~WebSwitch() override;

    // The session's programme and the message to the speaker, for the view
    // to show and its remote to change; before the view is first loaded
    // (before startAtLaunch). Without them the view shows the clock alone.
    void attachProgramme(const Session *session, SpeakerMessage *message, std::function<bool()> nextTalk);
    // At start-up: on when the options file says so, or when `--serve` asked
    // for it (`port` 0: the port of the options file). Loads nothing otherwise.
    void startAtLaunch(std::optional<quint16> servePort);
    // From the menu: on or off, and remembered in the options file.
    void setEnabledByUser(bool on);
    // The switch and the addresses window, at the end of the room's menu.
    void addMenuEntries(QMenu *menu);

    bool isOn() const;
    // The view once loaded, else null.
    WebPart *part() const { return m_part.get(); }

private:
    WebPart *load();
    void refreshMenu();
    void retranslate();
    void tell(const QString &text);

    QPointer<Form1> m_form;
    QString m_startDirectory;
    QPointer<const Session> m_session;
    QPointer<SpeakerMessage> m_message;
    std::function<bool()> m_nextTalk;
    std::unique_ptr<WebPart> m_part;
    QPointer<QMessageBox> m_notice;
    QAction *m_switchAction = nullptr;
    QAction *m_addressesAction = nullptr;
};
