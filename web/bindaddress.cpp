/*
 * Turns the address in the settings into something to listen on, and lists the addresses to offer
 * to other devices. A name that bindRequest cannot settle itself goes to a lookup by the caller,
 * and ownAddressAmong then picks from the results. Nothing is kept between calls, so
 * reachableAddresses sees the interfaces as they are at that moment.
 */
#include "bindaddress.h"

#include "origin.h"

#include <QNetworkInterface>

#include <algorithm>
#include <utility>

namespace {

// Always this computer's loopback (as browsers take it), whatever a name
// server or a missing /etc/hosts would say.
bool isLocalhost(QString name)
{
    // A fully qualified name may end in a dot: "localhost." counts as "localhost".
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

BindRequest bindRequest(const WebSettings &settings)
{
    if (settings.address.isEmpty())
        return {QHostAddress::Any, QString()};
    // Comes before the name case below, so localhost is never handed on for a lookup.
    if (isLocalhost(settings.address))
        return {QHostAddress::LocalHost, QString()};
    const QHostAddress a(settings.address);
    if (!a.isNull())
        return {a, QString()};
    // A null address together with the name is what makes isName() true.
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

QString hostText(const QHostAddress &a)
{
    return a.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(a.toString()) : a.toString();
}

namespace {

// How likely a phone in the room reaches this computer through an interface:
// Wi-Fi first, then cable, then anything else (bridges of virtual machines
// and containers among them).
int reachRank(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi:
        return 0;
    case QNetworkInterface::Ethernet:
        return 1;
    default:
        return 2;
    }
}

} // namespace

QList<QHostAddress> reachableAddresses()
{
    QList<std::pair<int, QHostAddress>> found;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                found.append({reachRank(i.type()), e.ip()});
        }
    }
    // Compares the rank alone and keeps the system's order among equals: cable A, Wi-Fi B, cable C
    // become B, A, C.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QHostAddress> addresses;
    for (const auto &f : found)
        addresses.append(f.second);
    return addresses;
}
