/*
 * Formats numbers and times through the interface's locale, asked for anew at each call.
 */
#include "programmenumbers.h"

#include "language.h"

#include <QLocale>

QString shownNumber(qint64 n)
{
    QLocale locale = interfaceLocale();
    // Or-ed in, so the locale's other number options stay.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

QString shownTime(QTime time, bool leadingZero)
{
    return interfaceLocale().toString(time, leadingZero ? QStringLiteral("HH:mm") : QStringLiteral("H:mm"));
}
