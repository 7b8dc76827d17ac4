#pragma once

#include "clockface.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;
class Session;
class SpeakerMessage;

// Between the program and its browser view, which lives in the plug-in
// "tavrin-web" with Qt Network, Qt HttpServer, Qt WebSockets and the QR
// codes, loaded the first time the view is switched on. The plug-in calls
// nothing of the program: what it needs of the window comes in a WebHost,
// and the program reaches the view only through WebPart's virtual functions.
struct WebHost
{
    // The timer's window: the addresses window and the notices stand beside it.
    QWidget *window = nullptr;
    ClockSource *source = nullptr;
    // A remote's press, to go through the window's own button.
    std::function<void(RunButton)> press;
    // The options file is the one in this folder.
    QString startDirectory;
    // Told whenever the view was switched on or off, or failed to come on.
    std::function<void(bool on)> switched;
    // Shows what went wrong in the program's notice for the view, in place
    // of the one before.
    std::function<void(const QString &text)> tell;
    // The session's programme and the message to the speaker, when the
    // program has them (else null: the view shows the clock alone). The
    // remote's next talk goes through the window's own step, which takes it
    // only while the clock is ready, and says whether it did.
    const Session *session = nullptr;
    SpeakerMessage *message = nullptr;
    std::function<bool()> nextTalk;
};

class WebPart
{
public:
    virtual ~WebPart() = default;

    // At start-up: on when the options file says so, or when `--serve` asked
    // for it (`servePort` 0: the port of the options file).
    virtual void startAtLaunch(std::optional<quint16> servePort) = 0;
    // From the menu: on or off, and remembered in the options file.
    virtual void setEnabledByUser(bool on) = 0;
    virtual bool isOn() const = 0;
    virtual void showAddresses() = 0;
};

inline constexpr char WebPluginName[] = "tavrin-web";
// WebPart *tavrin_web_open(const WebHost &): a new view, owned by the caller.
inline constexpr char WebPluginEntry[] = "tavrin_web_open";
using OpenWebPart = WebPart *(*)(const WebHost &host);
