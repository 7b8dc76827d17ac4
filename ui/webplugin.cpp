// The entry of the plug-in "tavrin-web" (see webpart.h).
#include "websharing.h"

extern "C" Q_DECL_EXPORT WebPart *tavrin_web_open(const WebHost &host)
{
    return openWebSharing(host);
}
