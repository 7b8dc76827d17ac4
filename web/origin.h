#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

// Whether a request's Origin is the page's own: the same scheme, host and
// port as the Host the request was addressed to, on plain HTTP. A missing
// or opaque ("null") origin is not.
bool isOwnOrigin(QByteArrayView origin, QByteArrayView host);

// What this computer is called: the names and addresses under which a
// browser may have reached it.
struct MachineNames
{
    QString hostName;
    QString domain;
    QList<QHostAddress> addresses;

    static MachineNames ofThisComputer();
};

// Whether `a` is one of this computer's addresses `own` (all of 127/8 is).
bool isOwnAddress(const QHostAddress &a, const QList<QHostAddress> &own);

// Whether a request's Host names this computer: `localhost`, its host name
// (alone, in its domain, or in `.local`), or one of its addresses, with or
// without a port. Any other name reached this service only through a name
// server that points a foreign name here (DNS rebinding), and a page of that
// name must not read the clock's pages as its own.
bool isOwnHost(QByteArrayView host, const MachineNames &machine);
