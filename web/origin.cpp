/*
 * Decides from a request's headers whether it was meant for this computer and came from its own
 * page. isOwnHost checks the Host against the machine's names and addresses, while isOwnOrigin
 * only compares Origin with Host, so neither check replaces the other. Both parse with QUrl in
 * strict mode and refuse what does not parse.
 */
#include "origin.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int HttpPort = 80;

bool isThisMachinesName(QString name, const MachineNames &machine)
{
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // An empty machine name matches nothing, even when the name itself is empty once its dot is
    // gone.
    const auto same = [&name](const QString &n) { return !n.isEmpty() && name.compare(n, Qt::CaseInsensitive) == 0; };
    const QString host = machine.hostName;
    return same(QStringLiteral("localhost")) || same(host) || (!host.isEmpty() && same(host + QStringLiteral(".local")))
        || (!host.isEmpty() && !machine.domain.isEmpty() && same(host + QLatin1Char('.') + machine.domain));
}

} // namespace

bool isOwnOrigin(QByteArrayView origin, QByteArrayView host)
{
    if (origin.isEmpty() || host.isEmpty())
        return false;
    const QUrl from(QString::fromLatin1(origin), QUrl::StrictMode);
    // Host comes without a scheme, so one is put in front to let QUrl split name and port.
    const QUrl to(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
    if (!from.isValid() || !to.isValid() || from.scheme() != QLatin1String("http"))
        return false;
    // An origin is scheme, host and port, nothing more.
    if (!from.userInfo().isEmpty() || !from.path().isEmpty() || from.hasQuery() || from.hasFragment())
        return false;
    if (!to.userInfo().isEmpty() || !to.path().isEmpty() || to.hasQuery() || to.hasFragment())
        return false;
    return !from.host().isEmpty() && from.host() == to.host()
        && from.port(HttpPort) == to.port(HttpPort);
}

bool isOwnAddress(const QHostAddress &a, const QList<QHostAddress> &own)
{
    // Qt counts an IPv4 address written in IPv6 as the same address, and a
    // link-local one as the same whichever interface it is scoped to.
    if (a.isLoopback())
        return true;
    return std::any_of(own.cbegin(), own.cend(),
                       [&a](const QHostAddress &o) { return o.isEqual(a, QHostAddress::TolerantConversion); });
}

MachineNames MachineNames::ofThisComputer()
{
    // A snapshot: an address gained later is in it only after another call.
    return {QHostInfo::localHostName(), QHostInfo::localDomainName(), QNetworkInterface::allAddresses()};
}

bool isOwnHost(QByteArrayView host, const MachineNames &machine)
{
    if (host.isEmpty())
        return false;
    const QUrl to(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
    if (!to.isValid() || !to.userInfo().isEmpty() || !to.path().isEmpty() || to.hasQuery() || to.hasFragment())
        return false;
    const QString name = to.host();
    if (name.isEmpty())
        return false;
    // QUrl gives an IPv6 host without its brackets, so QHostAddress can read it; a null result
    // means a name.
    const QHostAddress address(name);
    return address.isNull() ? isThisMachinesName(name, machine) : isOwnAddress(address, machine.addresses);
}
