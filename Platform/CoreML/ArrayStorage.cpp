#include "Platform/CoreML/ArrayStorage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Platform::CoreML {
namespace {

std::atomic<std::uint64_t> nextIdentifier{1};
std::atomic<std::uint64_t> nextAttachmentOwner{1};

// From this size on a storage is mapped afresh, in large pages: a model's
// window and cache arrays are written whole, and on small pages their first
// write cost a page fault per 4 KiB. A fresh mapping reads as zeros.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

} // namespace

// calloc rather than new for the rest: they come as zero pages, not written
// twice.
ArrayStorage::ArrayStorage(std::size_t byteCount)
    : mapped_(byteCount >= kMappedFrom ? allocateLargeBuffer(byteCount) : nullptr),
      bytes_(mapped_ ? mapped_.get() : static_cast<std::byte*>(std::calloc(byteCount ? byteCount : 1, 1))),
      byteCount_(byteCount), identifier_(nextIdentifier.fetch_add(1, std::memory_order_relaxed))
{
    if (!bytes_)
        throw std::bad_alloc();
}

ArrayStorage::~ArrayStorage()
{
    if (!mapped_)
        std::free(bytes_);
}

void ArrayStorage::attach(std::uint64_t owner, std::shared_ptr<void> derived) const
{
    // Released outside the lock: its end may take other locks.
    std::shared_ptr<void> replaced;
    std::lock_guard lock(attachmentsMutex_);
    const auto found = std::ranges::find(attachments_, owner, &decltype(attachments_)::value_type::first);
    if (found != attachments_.end()) {
        replaced = std::move(found->second);
        attachments_.erase(found);
    }
    if (derived)
        attachments_.emplace_back(owner, std::move(derived));
}

std::uint64_t ArrayStorage::newAttachmentOwner()
{
    return nextAttachmentOwner.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<void> ArrayStorage::attached(std::uint64_t owner) const
{
    std::lock_guard lock(attachmentsMutex_);
    const auto found = std::ranges::find(attachments_, owner, &decltype(attachments_)::value_type::first);
    return found == attachments_.end() ? nullptr : found->second;
}

} // namespace Platform::CoreML
