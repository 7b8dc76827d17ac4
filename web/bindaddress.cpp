#include "bindaddress.h"

QHostAddress bindAddress(const WebSettings &settings)
{
    if (settings.address.isEmpty())
        return QHostAddress::Any;
    const QHostAddress a(settings.address);
    return a.isNull() ? QHostAddress::Any : a;
}
