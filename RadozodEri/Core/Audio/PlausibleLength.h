#pragma once

// How much room a loader takes for a file before reading it: what the
// header states, but only as far as the file's size makes it plausible. A
// header may state hours that a file of a hundred bytes does not hold, so
// room past that grows as samples arrive.

#include "Platform/Audio/AudioFile.h"

#include <algorithm>
#include <cstdint>

namespace RadozodEri {

// The most 16 kHz frames a byte of a sound file plausibly holds. Speech
// codecs at 6 kbit/s put about twenty such frames into a byte; 256 leaves
// room for every real recording but long digital silence in a lossless file
// (whose room grows as it is read), and a lying header costs at most 1 KiB
// of samples for each byte of its file.
inline constexpr std::int64_t plausibleFramesPerFileByte = 256;

// The stated frame count, at most what the file's bytes plausibly hold.
inline std::int64_t plausibleFrames(const Platform::Audio::AudioFile& file, std::int64_t stated)
{
    const auto bytes = static_cast<std::int64_t>(std::min<std::uintmax_t>(file.byteCount(), INT64_MAX / 256));
    return std::min(stated, bytes * plausibleFramesPerFileByte);
}

} // namespace RadozodEri
