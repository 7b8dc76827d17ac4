#pragma once

#include <QString>

// The Japanese characters in text (kana, kanji, Japanese punctuation and
// full-width forms), for a test that an English text has none left.
inline QString japaneseIn(const QString &text)
{
    QString found;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool japanese = (u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF)
                           || (u >= 0xFF00 && u <= 0xFFEF);
        if (japanese)
            found += c;
    }
    return found;
}
