#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QIODevice;

// Reading a bell's WAV file into samples an audio output can play as they
// are. Only what a bell can sensibly be is taken: linear PCM of 8, 16 or 24
// bits or 32-bit float, 1 or 2 channels, 8000 to 192000 frames a second, no
// longer than ten minutes, in a file of at most 50 MiB. Nothing in the file
// is trusted: every size is checked against what is really there before it
// is used, and only a few dozen chunks are looked at before the samples.
namespace wav {

enum class Refusal {
    None,
    NotAFile,       // missing, unreadable, a folder or anything but a regular file
    TooLarge,       // the file is over the size cap
    NotWave,        // no RIFF/WAVE header
    BadChunks,      // a chunk runs past the end, or too many chunks before the data
    NoFormat,       // no usable format chunk before the data
    Encoding,       // neither linear PCM nor 32-bit float
    Channels,
    Rate,
    Bits,
    NoData,         // no data chunk, or not one whole frame in it
    TooLong,        // more than ten minutes of sound
};

constexpr qint64 MaxFileBytes = 50 * 1024 * 1024;
constexpr int MaxSeconds = 10 * 60;
constexpr int MaxChunksBeforeData = 64;

// How the decoded samples are laid out: native-endian samples of one type,
// the channels of a frame one after the other.
enum class SampleType { UInt8, Int16, Int32, Float };

struct Format
{
    int rate = 0;     // frames a second
    int channels = 0;
    SampleType sample = SampleType::Int16;

    int bytesPerSample() const
    {
        return sample == SampleType::UInt8 ? 1 : sample == SampleType::Int16 ? 2 : 4;
    }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
};

// The decoded sound: `samples` are frames in `format`, ready for an audio
// output. 24-bit samples are widened to 32 bits, since outputs take no
// 24-bit format; float samples are clamped to -1..1.
struct Sound
{
    Format format;
    QByteArray samples;
};

struct Loaded
{
    std::shared_ptr<const Sound> sound; // null when refused
    Refusal refusal = Refusal::None;
};

// Reads a whole WAV stream from its current position; `size` is how many
// bytes the stream holds from there.
Loaded read(QIODevice &in, qint64 size);
// Opens and reads a file; safe to call on any thread.
Loaded load(const QString &path);

} // namespace wav
