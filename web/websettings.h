#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The browser view's choices, in the [web] group of the options file.
// Missing or unreadable values fall back to the defaults; the remote's
// secret is never among them. Qt Core only: the program reads these before
// the browser view and its network libraries are loaded.
struct WebSettings
{
    // 8080 is the usual second port for HTTP: above 1024, so no special
    // rights are needed, and easy to type on a phone if a QR code fails.
    static constexpr quint16 DefaultPort = 8080;

    bool enabled = false;
    quint16 port = DefaultPort;
    // The port as written, when it is no port: the view does not start on
    // the file's port then, rather than on another than the user chose.
    QString badPort;
    // Empty: every address of this computer, so other devices can reach it.
    // Otherwise an address or a name of this computer (see bindaddress.h).
    QString address;
};

WebSettings loadWebSettings(const QString &optionsFile);

// Reads "8080" as a port; nullopt for anything that is not 1..65535.
std::optional<quint16> portValue(const QString &text);
// Why `text` is refused as a port, as the command line says it.
QString portRefusal(const QString &text);
