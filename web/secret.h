#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The remote's secret: 128 random bits from the system's random source,
// written as 22 URL-safe characters so it can stand in a path.
QByteArray makeSecret();

// Compares in time that depends only on the length of `expected`, so a
// guess learns nothing from how long the answer took.
bool sameSecret(QByteArrayView given, QByteArrayView expected);
