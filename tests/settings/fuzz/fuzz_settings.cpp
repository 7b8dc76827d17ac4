// libFuzzer target for the settings reader. Any bytes must come back as
// Loaded or Unreadable without a crash, a hang or a sanitizer report, and a
// file that loads must save and load again to the same fields.
#include "settingsfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

namespace {

bool sameFields(const TimerState &a, const TimerState &b)
{
    return a.time1 == b.time1 && a.time2 == b.time2 && a.time3 == b.time3 && a.countdown == b.countdown
        && a.file1 == b.file1 && a.file2 == b.file2 && a.file3 == b.file3 && a.message1 == b.message1
        && a.message2 == b.message2 && a.message3 == b.message3 && a.message4 == b.message4;
}

void checkUnreadable(const LoadResult &result, const TimerState &state)
{
    TimerState startup;
    setStartupValues(startup);
    // Bytes are tied to a line, except a UTF-16 file, which is refused whole.
    const bool wholeFile = result.error.line == 0 && result.error.reason.contains(QStringLiteral("UTF-16"));
    if (!sameFields(state, startup) || result.error.reason.isEmpty() || (result.error.line < 1 && !wholeFile)
        || result.error.line > 11 || unreadableMessage(result.error).isEmpty())
        std::abort();
}

void checkRoundTrip(const LoadResult &result, const TimerState &state)
{
    const FormatResult formatted = formatSettings(state, result.encoding);
    if (!formatted.ok)
        return;
    TimerState again;
    const LoadResult reread = parseSettings(formatted.bytes, again);
    if (reread.status != LoadResult::Status::Loaded || !sameFields(state, again))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Raw data, not a copy: the reader must not rely on a terminating NUL,
    // and AddressSanitizer sees any read past the input's last byte.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TimerState state;
    const LoadResult result = parseSettings(bytes, state);
    if (result.status == LoadResult::Status::Loaded)
        checkRoundTrip(result, state);
    else if (result.status == LoadResult::Status::Unreadable)
        checkUnreadable(result, state);
    else
        std::abort();
    return 0;
}
