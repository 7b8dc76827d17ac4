/*
 * Turns a WAV file into samples ready to play, or into the reason it is refused. load() takes the
 * whole file into memory and hands it to read(), which walks the chunks in file order: a format
 * chunk is checked and remembered, other chunks are skipped, and the first data chunk is decoded
 * and ends the walk. The format has to come before the data, because the frame size and the length
 * limit depend on it. A result holds either a sound or a refusal, never both.
 */
#include "wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "regularfile.h"

#include <QBuffer>
#include <QtEndian>

namespace wav {

namespace {

constexpr quint16 TagPcm = 1;
constexpr quint16 TagFloat = 3;
constexpr quint16 TagExtensible = 0xFFFE;
// The 14 bytes that follow the format tag in the sub-format GUID of every
// standard WAVE_FORMAT_EXTENSIBLE encoding.
constexpr char ExtensibleGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";

// What a format chunk says.
struct FileFormat
{
    quint16 tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// The caller must have made sure that two bytes exist at this offset, which need not be aligned.
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The encoding of a format chunk, with an extensible one reduced to the tag
// its GUID stands for; 0 when the GUID is not a standard one.
quint16 encodingOf(const QByteArray &chunk)
{
    const quint16 tag = u16(chunk, 0);
    if (tag != TagExtensible)
        return tag;
    // The extensible form needs its full 40 bytes, with at least 22 announced by the size field at
    // offset 16. The encoding is then the first two bytes of the GUID at offset 24. checkFormat()
    // refuses a 0 as an unknown encoding.
    if (chunk.size() < 40 || u16(chunk, 16) < 22)
        return 0;
    if (std::memcmp(chunk.constData() + 26, ExtensibleGuidTail, 14) != 0)
        return 0;
    return u16(chunk, 24);
}

Refusal checkFormat(const QByteArray &chunk, FileFormat &f)
{
    f.tag = encodingOf(chunk);
    f.channels = u16(chunk, 2);
    // A rate beyond the range of int would turn negative in the conversion; capped at 2^30 it is
    // still far too high and is refused below.
    f.rate = int(std::min<quint32>(u32(chunk, 4), 1u << 30));
    f.blockAlign = u16(chunk, 12);
    f.bits = u16(chunk, 14);
    if (f.tag != TagPcm && f.tag != TagFloat)
        return Refusal::Encoding;
    if (f.channels < 1 || f.channels > 2)
        return Refusal::Channels;
    if (f.rate < 8000 || f.rate > 192000)
        return Refusal::Rate;
    const bool pcmBits = f.tag == TagPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24);
    const bool floatBits = f.tag == TagFloat && f.bits == 32;
    if (!pcmBits && !floatBits)
        return Refusal::Bits;
    // Stereo at 24 bits has to give 6. Channels and bits are not zero by now, so neither is
    // blockAlign, by which read() divides.
    if (f.blockAlign != f.channels * f.bits / 8)
        return Refusal::Bits;
    return Refusal::None;
}

// Has to agree with what decode() makes of the same format: 24-bit samples become 32-bit ones, the
// others keep their size.
Format decodedFormatOf(const FileFormat &f)
{
    Format format;
    format.rate = f.rate;
    format.channels = f.channels;
    if (f.tag == TagFloat)
        format.sample = SampleType::Float;
    else if (f.bits == 8)
        format.sample = SampleType::UInt8;
    else if (f.bits == 16)
        format.sample = SampleType::Int16;
    else
        format.sample = SampleType::Int32;
    return format;
}

// Little-endian file samples to the sink's native samples.
QByteArray decode(const QByteArray &data, const FileFormat &f)
{
    // Single samples, not frames: one second of stereo at 44100 Hz has 88200.
    const qsizetype count = data.size() / (f.bits / 8);
    const char *in = data.constData();
    if (f.bits == 8)
        return data;
    if (f.bits == 16) {
        QByteArray out(count * 2, Qt::Uninitialized);
        qFromLittleEndian<qint16>(in, count, out.data());
        return out;
    }
    QByteArray out(count * 4, Qt::Uninitialized);
    if (f.bits == 24) {
        auto *samples = reinterpret_cast<qint32 *>(out.data());
        for (qsizetype i = 0; i < count; ++i) {
            const auto *b = reinterpret_cast<const uchar *>(in + 3 * i);
            // The three bytes fill the top of the 32 bits, so the sign bit lands in its place and
            // the loudness is kept: the bytes 00 00 80 become the lowest qint32.
            samples[i] = qint32(quint32(b[0]) << 8 | quint32(b[1]) << 16 | quint32(b[2]) << 24);
        }
        return out;
    }
    qFromLittleEndian<float>(in, count, out.data());
    auto *samples = reinterpret_cast<float *>(out.data());
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    return out;
}

// Reads a chunk's body, or skips it; false when the stream ends first.
bool skip(QIODevice &in, qint64 bytes)
{
    return bytes == 0 || in.skip(bytes) == bytes;
}

Loaded refused(Refusal why)
{
    return {nullptr, why};
}

} // namespace

Loaded read(QIODevice &in, qint64 size)
{
    if (size > MaxFileBytes)
        return refused(Refusal::TooLarge);
    const QByteArray riff = in.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return refused(Refusal::NotWave);
    qint64 left = size - 12;
    FileFormat format;
    bool haveFormat = false;
    for (int chunk = 0; chunk < MaxChunksBeforeData; ++chunk) {
        const QByteArray header = in.read(8);
        if (header.size() < 8)
            return refused(haveFormat ? Refusal::NoData : Refusal::NoFormat);
        left -= 8;
        const qint64 bytes = u32(header, 4);
        // A chunk can claim nearly 4 GiB. Comparing with what the file has left refuses a false
        // length before anything is read or skipped by it.
        if (bytes > left)
            return refused(Refusal::BadChunks);
        // A chunk of odd length is followed by a padding byte: 25 bytes take up 26, or 25 when the
        // file ends without the padding.
        const qint64 padded = std::min(left, bytes + (bytes & 1));
        left -= padded;
        const QByteArray id = header.left(4);
        if (id == "fmt ") {
            if (bytes < 16)
                return refused(Refusal::NoFormat);
            // 40 bytes hold the extensible form, the longest that checkFormat() looks at; the rest
            // of a longer chunk is skipped.
            const QByteArray body = in.read(std::min<qint64>(bytes, 40));
            if (body.size() < 16 || !skip(in, padded - body.size()))
                return refused(Refusal::BadChunks);
            if (const Refusal why = checkFormat(body, format); why != Refusal::None)
                return refused(why);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return refused(Refusal::NoFormat);
            // An incomplete last frame is dropped: 10 bytes at 4 bytes a frame give 2 frames, and
            // 8 bytes are read.
            const qint64 frames = bytes / format.blockAlign;
            if (frames < 1)
                return refused(Refusal::NoData);
            if (frames > qint64(MaxSeconds) * format.rate)
                return refused(Refusal::TooLong);
            const QByteArray data = in.read(frames * format.blockAlign);
            if (data.size() != frames * format.blockAlign)
                return refused(Refusal::BadChunks);
            auto sound = std::make_shared<Sound>();
            sound->format = decodedFormatOf(format);
            sound->samples = decode(data, format);
            return {std::move(sound), Refusal::None};
        } else if (!skip(in, padded)) {
            return refused(Refusal::BadChunks);
        }
    }
    // No data chunk came within the first MaxChunksBeforeData chunks. The bound keeps a file of
    // countless tiny chunks from prolonging the walk.
    return refused(Refusal::BadChunks);
}

Loaded load(const QString &path)
{
    // Only a regular file: a FIFO or a device would block the read or never end.
    FileBytes file = readRegularFile(path, MaxFileBytes);
    if (file.error == FileBytes::Error::TooLarge)
        return refused(Refusal::TooLarge);
    if (file.error != FileBytes::Error::None)
        return refused(Refusal::NotAFile);
    // The buffer reads from file.bytes itself, so the array has to outlive it.
    QBuffer in(&file.bytes);
    in.open(QIODevice::ReadOnly);
    return read(in, file.bytes.size());
}

} // namespace wav
