#pragma once

#include <QString>
#include <QTime>

// How the programme's views write the numbers and times of day a person
// reads, in the interface's conventions (see interfaceLocale()). Files never
// use these: they keep their own fixed formats.

// Minutes, counts, places: without group separators, as a programme prints
// "1200 分" and a chair types it.
QString shownNumber(qint64 n);

// A time of day in 24-hour form in both languages, as conference schedules
// print it: "09:05", or "9:05" without the leading zero. English locales'
// short format would give "9:05 AM", which no programme reads like.
QString shownTime(QTime time, bool leadingZero = true);
