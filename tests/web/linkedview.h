#pragma once

#include "plugins.h"
#include "webpart.h"
#include "websharing.h"
#include "webswitch.h"

// The browser view linked in: the window's switch takes it from here
// instead of loading its plug-in.
inline void provideWebSharing()
{
    plugins::provide(WebPluginName, WebPluginEntry, reinterpret_cast<QFunctionPointer>(&openWebSharing));
}

// The view behind a switch, once it has been loaded.
inline WebSharing *sharingOf(const WebSwitch &web)
{
    return dynamic_cast<WebSharing *>(web.part());
}
