#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

#include <map>

// Debian's headless Chromium, driven over its DevTools protocol on
// loopback: one page, scripts evaluated in it, real mouse clicks and
// screenshots. Every wait is bounded.
class Chromium
{
public:
    Chromium() = default;
    ~Chromium();

    // Starts the browser with one empty page of `viewport` CSS pixels.
    // Returns an error text, empty on success.
    QString start(QSize viewport);
    bool navigate(const QString &url);
    // The script's value, or undefined (a null QJsonValue) on failure.
    QJsonValue evaluate(const QString &script);
    // Waits until the script gives `expected`, at most timeoutMs.
    bool waitFor(const QString &script, const QJsonValue &expected, int timeoutMs = 5000);
    // A left click at the centre of the element `selector` selects.
    bool click(const QString &selector);
    bool screenshot(const QString &pngPath);
    // Emulates a device of `viewport` CSS pixels (a phone below 600 wide).
    bool setViewport(QSize viewport, double deviceScale = 1.0);

private:
    QJsonObject call(const QString &method, const QJsonObject &params = {}, int timeoutMs = 10000);

    QProcess m_process;
    QTemporaryDir m_profile;
    QWebSocket m_socket;
    std::map<int, QJsonObject> m_replies;
    int m_nextId = 1;
};
