#include "minutevalue.h"

#include <algorithm>
#include <cmath>

namespace {

QChar asciiForm(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９')
        return QChar(u'0' + (u - u'０'));
    switch (u) {
    case u'－': return QLatin1Char('-');
    case u'＋': return QLatin1Char('+');
    case u'．': return QLatin1Char('.');
    case u'　': return QLatin1Char(' ');
    default: return c;
    }
}

// The leading number of the text in ASCII, e.g. "-2.5" for "－２．５分".
QString leadingNumber(const QString &text)
{
    QString number;
    int i = 0;
    const int n = int(text.size());
    while (i < n && asciiForm(text[i]).isSpace())
        ++i;
    if (i < n && (asciiForm(text[i]) == QLatin1Char('-') || asciiForm(text[i]) == QLatin1Char('+')))
        number += asciiForm(text[i++]);
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = asciiForm(text[i]);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (!c.isDigit() || c.unicode() > 127)
            break;
        number += c;
    }
    return number;
}

} // namespace

Checked16 minuteValue(const QString &text)
{
    const QString number = leadingNumber(text);
    if (!std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return Int16{0}; // the text does not begin with a number
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt; // too many digits for any double
    const double rounded = std::nearbyint(value); // ties go to the even neighbour
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return static_cast<Int16>(rounded);
}
