#include "websettings.h"

#include "inifile.h"

#include <QCoreApplication>

std::optional<quint16> portValue(const QString &text)
{
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    if (!ok || n == 0 || n > 65535)
        return std::nullopt;
    return quint16(n);
}

QString portRefusal(const QString &text)
{
    return QCoreApplication::translate("WebSettings", "ポート番号「%1」は使えません。1〜65535 の数を指定してください。").arg(text);
}

namespace {

// A value with a comma in it is a list to QSettings; read as text, it
// would be empty, which for the address means every address.
QString textOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

WebSettings loadWebSettings(const QString &optionsFile)
{
    IniCopy copy(optionsFile); // defaults for a file that is not a regular one
    QSettings &ini = copy.settings();
    ini.beginGroup(QStringLiteral("web"));
    WebSettings s;
    const QString enabled = ini.value(QStringLiteral("enabled")).toString().trimmed().toLower();
    s.enabled = enabled == QLatin1String("true") || enabled == QLatin1String("1");
    const QString port = textOf(ini.value(QStringLiteral("port")));
    const std::optional<quint16> value = portValue(port);
    if (value)
        s.port = *value;
    else if (!port.trimmed().isEmpty())
        s.badPort = port;
    s.address = textOf(ini.value(QStringLiteral("address"))).trimmed();
    return s;
}
