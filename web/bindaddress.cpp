#include "bindaddress.h"

#include "origin.h"

#include <algorithm>

namespace {

// Always this computer's loopback (as browsers take it), whatever a name
// server or a missing /etc/hosts would say.
bool isLocalhost(QString name)
{
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

BindRequest bindRequest(const WebSettings &settings)
{
    if (settings.address.isEmpty())
        return {QHostAddress::Any, QString()};
    if (isLocalhost(settings.address))
        return {QHostAddress::LocalHost, QString()};
    const QHostAddress a(settings.address);
    if (!a.isNull())
        return {a, QString()};
    return {QHostAddress(), settings.address};
}

QHostAddress ownAddressAmong(const QList<QHostAddress> &found, const QList<QHostAddress> &own)
{
    const auto isOwn = [&own](const QHostAddress &a) { return isOwnAddress(a, own); };
    QList<QHostAddress> mine;
    std::copy_if(found.cbegin(), found.cend(), std::back_inserter(mine), isOwn);
    std::stable_partition(mine.begin(), mine.end(),
                          [](const QHostAddress &a) { return a.protocol() == QAbstractSocket::IPv4Protocol; });
    return mine.isEmpty() ? QHostAddress() : mine.first();
}
