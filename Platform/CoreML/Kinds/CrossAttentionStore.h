#pragma once

#include "Platform/CoreML/Kinds/WindowMemory.h"
#include "Platform/CoreML/MLMultiArray.h"
#include "Platform/ML/Whisper/WhisperDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform::CoreML {

// The cross-attention keys and values of the encoder outputs a decoder is
// decoding against, kept with each array: while an array keeps its contents
// (its version), every step and every thread that decodes against it shares
// one computation. Writing the array raises its version, so the next step
// computes afresh. The keys and values live in window memory as long as the
// array, or a step still reading them, and then go back to the shelf for the
// next window.
class CrossAttentionStore {
public:
    // One window's keys and values, `count` of each, in a block of window
    // memory, and after them floats of scratch for computing them.
    struct Cache {
        Cache(WindowMemory::Block memory, std::size_t count) : memory(std::move(memory)), count(count) {}
        Platform::ML::Float16* keys() const { return reinterpret_cast<Platform::ML::Float16*>(memory.data()); }
        Platform::ML::Float16* values() const { return keys() + count; }
        float* scratch() const { return reinterpret_cast<float*>(values() + count); }
        Platform::ML::CrossAttentionSpan span() const { return {keys(), values()}; }

        WindowMemory::Block memory;
        std::size_t count;
    };

    // Caches of `count` keys and values each and `scratch` floats, from `memory`.
    CrossAttentionStore(std::size_t count, std::size_t scratch, WindowMemory& memory = WindowMemory::shared());

    // The keys and values for `audio` as it is now, made by `compute` unless
    // the array holds them. A compute that throws leaves nothing behind.
    std::shared_ptr<const Cache> find(const MLMultiArray& audio, const std::function<void(Cache&)>& compute);

private:
    struct Entry {
        Entry(Cache cache, std::uint64_t version) : cache(std::move(cache)), version(version) {}

        Cache cache;
        std::uint64_t version;
        std::once_flag computed;
    };

    std::shared_ptr<Entry> entryFor(const MLMultiArray& audio);

    std::size_t count_;
    std::size_t scratch_;
    WindowMemory& memory_;
    std::uint64_t owner_ = ArrayStorage::newAttachmentOwner();
    // Threads that find no entry for an array make it one at a time.
    std::mutex mutex_;
};

} // namespace Platform::CoreML
