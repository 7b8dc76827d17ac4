#include "speakermessage.h"

namespace {

// Characters that would break the line or change how the text around them
// is ordered on screen: line controls, separators and the directional
// embeddings, overrides and isolates.
bool breaksLine(char16_t c)
{
    const QChar ch(c);
    const QChar::Category cat = ch.category();
    if (cat == QChar::Other_Control || cat == QChar::Separator_Line
        || cat == QChar::Separator_Paragraph)
        return true;
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E
        || c == 0x200F || c == 0x061C;
}

} // namespace

// The program's own texts, so in the interface's language when asked; a
// preset once shown is the message's text and stays as it was sent.
QStringList SpeakerMessage::presets()
{
    return {tr("あと 1 分です"), tr("まとめてください"), tr("質疑に移ってください"), tr("時間です")};
}

QString SpeakerMessage::cleaned(const QString &text)
{
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), MaxLength + 1));
    bool blank = false;
    for (qsizetype i = 0; i < text.size() && out.size() < MaxLength + 2; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                if (blank && !out.isEmpty())
                    out += QLatin1Char(' ');
                blank = false;
                out += text.at(i);
                out += text.at(i + 1);
                ++i;
            }
            continue; // an unpaired half is dropped
        }
        if (QChar::isLowSurrogate(c))
            continue;
        if (breaksLine(c) || QChar::isSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += QChar(c);
    }
    if (out.size() > MaxLength) {
        qsizetype cut = MaxLength;
        // Never keep the first half of a pair alone.
        if (QChar::isLowSurrogate(out.at(cut).unicode()))
            --cut;
        out.truncate(cut);
    }
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

void SpeakerMessage::show(const QString &text)
{
    const QString shown = cleaned(text);
    if (shown.isEmpty()) {
        clear();
        return;
    }
    m_text = shown;
    ++m_serial;
    emit changed(m_text, m_serial);
}

void SpeakerMessage::clear()
{
    if (m_text.isEmpty())
        return;
    m_text.clear();
    ++m_serial;
    emit changed(m_text, m_serial);
}
