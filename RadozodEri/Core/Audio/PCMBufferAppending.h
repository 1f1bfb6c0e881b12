#pragma once

#include "Platform/Audio/PCMBuffer.h"

#include <cstdint>

namespace RadozodEri {

// Appends `frameCount` frames of `source`, from `startingFrame` on, to the
// end of `destination`, every channel; frames beyond the destination's
// capacity are dropped. False (and a log line) when the formats differ or the
// source does not hold that range.
bool appendContents(Platform::Audio::PCMBuffer& destination, const Platform::Audio::PCMBuffer& source,
                    std::int64_t startingFrame, std::int64_t frameCount);

// Appends all of `source` as appendContents does, first moving `destination`
// into a larger buffer when it lacks the room: twice its capacity or what the
// source needs, whichever is more, but never more than `capacityLimit`, past
// which frames are dropped. So a buffer filled from a file grows with what the
// file holds, not with the length its header states. False also when no
// memory holds the larger buffer.
bool appendGrowing(Platform::Audio::PCMBuffer& destination, const Platform::Audio::PCMBuffer& source,
                   std::uint32_t capacityLimit);

} // namespace RadozodEri
