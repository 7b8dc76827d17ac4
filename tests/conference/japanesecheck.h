#pragma once

// Whether a text shown in English still holds Japanese: kana, kanji, the
// full-width forms and the Japanese punctuation (「」、。・…). What the chair
// or the organisers wrote (a room's name, a notice) is theirs and is taken
// out first.

#include <QString>
#include <QStringList>

inline bool isJapaneseCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF)    // punctuation, kana
        || (u >= 0x3400 && u <= 0x9FFF)    // kanji
        || (u >= 0xF900 && u <= 0xFAFF)    // compatibility kanji
        || (u >= 0xFF00 && u <= 0xFFEF);   // full-width and half-width forms
}

// The text without the users' own words, when Japanese is left in it; else
// empty.
inline QString japaneseLeft(QString text, const QStringList &theirs = {})
{
    for (const QString &words : theirs)
        text.remove(words);
    for (const QChar c : text)
        if (isJapaneseCharacter(c))
            return text;
    return QString();
}
