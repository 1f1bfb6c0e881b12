#pragma once

#include <cstdint>
#include <span>

namespace RadozodEri {

// One piece of a long recording cut at silences: a view of the recording's
// own samples, so a chunk is valid only while the recording is.
struct AudioChunk {
    // Sample index in the whole recording where the chunk starts.
    std::int64_t seekOffsetIndex = 0;
    std::span<const float> audioSamples{};
};

} // namespace RadozodEri
