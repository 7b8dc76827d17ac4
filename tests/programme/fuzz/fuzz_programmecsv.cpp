// libFuzzer target for the programme CSV reader. Any bytes must come back as
// a programme or as an error without a crash, a hang or a sanitizer report;
// an error leaves nothing read and names a line or none; a programme that
// was read is written and read again to the same programme.
#include "programmecsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Raw data, not a copy: the reader must not rely on a terminating NUL,
    // and AddressSanitizer sees any read past the input's last byte.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProgrammeRead read = readProgrammeCsv(bytes);
    if (!read.ok()) {
        static const QRegularExpression line(QStringLiteral("^[1-9][0-9]* 行目："));
        const bool named = line.match(read.error).hasMatch();
        if (!(read.programme == Programme()) || (!named && read.error.contains(QStringLiteral("行目"))))
            std::abort();
        return 0;
    }
    if (read.programme.talks.isEmpty())
        std::abort();
    const ProgrammeRead again = readProgrammeCsv(writeProgrammeCsv(read.programme));
    if (!again.ok() || !(again.programme == read.programme))
        std::abort();
    return 0;
}
