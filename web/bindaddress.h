#pragma once

#include "websettings.h"

#include <QHostAddress>

// The address the service listens on: the one of the options file, or every
// address of this computer when that is empty or no address at all.
QHostAddress bindAddress(const WebSettings &settings);
