// The entry of the plug-in "tavrin-conference" (see conferencepart.h).
#include "conferencelink.h"

extern "C" Q_DECL_EXPORT ConferencePart *tavrin_conference_open(const ConferenceHost &host)
{
    return openConferenceLink(host);
}
