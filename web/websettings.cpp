#include "websettings.h"

#include <QSettings>

std::optional<quint16> portValue(const QString &text)
{
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    if (!ok || n == 0 || n > 65535)
        return std::nullopt;
    return quint16(n);
}

WebSettings loadWebSettings(const QString &optionsFile)
{
    QSettings ini(optionsFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("web"));
    WebSettings s;
    const QString enabled = ini.value(QStringLiteral("enabled")).toString().trimmed().toLower();
    s.enabled = enabled == QLatin1String("true") || enabled == QLatin1String("1");
    s.port = portValue(ini.value(QStringLiteral("port")).toString()).value_or(WebSettings::DefaultPort);
    s.address = ini.value(QStringLiteral("address")).toString().trimmed();
    return s;
}
