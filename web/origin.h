#pragma once

#include <QByteArrayView>

// Whether a request's Origin is the page's own: the same scheme, host and
// port as the Host the request was addressed to, on plain HTTP. A missing
// or opaque ("null") origin is not.
bool isOwnOrigin(QByteArrayView origin, QByteArrayView host);
