#include "origin.h"

#include <QUrl>

namespace {

constexpr int HttpPort = 80;

} // namespace

bool isOwnOrigin(QByteArrayView origin, QByteArrayView host)
{
    if (origin.isEmpty() || host.isEmpty())
        return false;
    const QUrl from(QString::fromLatin1(origin), QUrl::StrictMode);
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
