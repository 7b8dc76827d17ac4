#include "screensaverinhibitor.h"

// Platforms without D-Bus have no screen saver interface we use, so nothing
// is ever inhibited.

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent)
    : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;

void ScreenSaverInhibitor::inhibit(const QString &)
{
}

void ScreenSaverInhibitor::release()
{
}

bool ScreenSaverInhibitor::isInhibited() const
{
    return false;
}
