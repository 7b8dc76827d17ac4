#include "websettings.h"

#include <QSettings>

QHostAddress WebSettings::bindAddress() const
{
    if (address.isEmpty())
        return QHostAddress::Any;
    const QHostAddress a(address);
    return a.isNull() ? QHostAddress::Any : a;
}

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
    const QString address = ini.value(QStringLiteral("address")).toString().trimmed();
    if (!QHostAddress(address).isNull())
        s.address = address;
    return s;
}
