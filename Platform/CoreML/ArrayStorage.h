#pragma once

#include "Platform/Memory/LargeBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform::CoreML {

// The zero-filled memory behind arrays and pixel buffers, shared by every
// handle to it. Each storage has an identifier of its own for the life of the
// process, and a version that every writable access raises, so a computation
// derived from an array's contents can tell whether it is still current; what
// such a computation keeps can be attached to the storage, so that it goes
// when the array does.
class ArrayStorage {
public:
    // Throws std::bad_alloc.
    explicit ArrayStorage(std::size_t byteCount);
    ~ArrayStorage();
    ArrayStorage(const ArrayStorage&) = delete;
    ArrayStorage& operator=(const ArrayStorage&) = delete;

    std::byte* bytes() const { return bytes_; }
    std::size_t byteCount() const { return byteCount_; }
    std::uint64_t identifier() const { return identifier_; }
    std::uint64_t version() const { return version_.load(std::memory_order_acquire); }
    void bumpVersion() { version_.fetch_add(1, std::memory_order_acq_rel); }

    // Keeps `derived` while the storage lives, in place of what `owner` (a
    // key of its own, see newAttachmentOwner) attached before, or drops that
    // when `derived` is null. What `owner` attached, or null.
    void attach(std::uint64_t owner, std::shared_ptr<void> derived) const;
    std::shared_ptr<void> attached(std::uint64_t owner) const;
    // A key never given out before in the process, so that an owner that
    // ends never finds its successor's attachments.
    static std::uint64_t newAttachmentOwner();

private:
    LargeBuffer mapped_; // the memory of a large storage
    std::byte* bytes_;
    std::size_t byteCount_;
    std::uint64_t identifier_;
    std::atomic<std::uint64_t> version_{0};
    mutable std::mutex attachmentsMutex_;
    mutable std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> attachments_;
};

} // namespace Platform::CoreML
