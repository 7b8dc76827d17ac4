#pragma once

#include "websettings.h"

#include <QHostAddress>
#include <QList>
#include <QString>

// What the options file's address asks to listen on: every address of this
// computer when it is empty, the address when it is one, 127.0.0.1 for
// localhost, or else a name to be looked up first.
struct BindRequest
{
    QHostAddress address;
    QString name;

    bool isName() const { return !name.isEmpty(); }
};

BindRequest bindRequest(const WebSettings &settings);

// Of what a name was found to mean, the address of this computer to listen
// on: IPv4 first, which phones in a room reach; null when none is this
// computer's, for listening elsewhere would widen what the user narrowed.
QHostAddress ownAddressAmong(const QList<QHostAddress> &found, const QList<QHostAddress> &own);

// An address as it stands in a page's address: IPv6 in brackets.
QString hostText(const QHostAddress &address);
// The addresses another device can reach this computer at: the IPv4
// addresses of the network interfaces that are up, the likeliest first.
QList<QHostAddress> reachableAddresses();
