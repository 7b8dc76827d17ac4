// libFuzzer target for what a room reads from the broker and what the
// overview reads: any bytes must come back as a state or a notice, or as
// nothing, without a crash, a hang or a sanitizer report. What was read
// holds only cleaned texts within their limits and is written and read
// again to the same value.
#include "roomstate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

namespace {

bool clean(const QString &text, int maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x202E || c == 0x2067)
            return false;
        if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            return false;
    }
    return true;
}

bool clean(const RoomTalk &talk)
{
    return clean(talk.code, MaxStateText) && clean(talk.presenter, MaxStateText) && clean(talk.title, MaxStateText);
}

void checkState(const QByteArray &bytes)
{
    const StateParse parsed = parseRoomState(bytes);
    if (parsed.state.has_value() == !parsed.why.isEmpty())
        std::abort();
    if (!parsed.state)
        return;
    const RoomState &s = *parsed.state;
    if (!clean(s.room, MaxStateText) || !clean(s.current) || !clean(s.next))
        std::abort();
    if (s.colour != Green && s.colour != Yellow && s.colour != Red)
        std::abort();
    const QByteArray again = roomStateMessage(s);
    if (again.size() > MaxStatePayloadBytes)
        std::abort();
    const StateParse reread = parseRoomState(again);
    if (!reread.state || !(*reread.state == s) || (s.online && reread.state->seq != s.seq))
        std::abort();
}

void checkNotice(const QByteArray &bytes)
{
    const std::optional<RoomNotice> n = parseRoomNotice(bytes);
    if (!n)
        return;
    if (n->text.isEmpty() || !clean(n->text, MaxNoticeLength) || !clean(n->from, 32))
        std::abort();
    const std::optional<RoomNotice> again = parseRoomNotice(roomNoticeMessage(*n));
    if (!again || again->text != n->text || again->from != n->from || again->serial != n->serial
        || again->sentAtMs != n->sentAtMs)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Raw data, not a copy: nothing may rely on a terminating NUL.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    checkState(bytes);
    checkNotice(bytes);
    return 0;
}
