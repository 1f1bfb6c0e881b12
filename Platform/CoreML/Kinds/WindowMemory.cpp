#include "Platform/CoreML/Kinds/WindowMemory.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Platform::CoreML {

struct WindowMemory::Block::Shelf {
    std::mutex mutex;
    // Free blocks: their memory and size.
    std::vector<std::pair<LargeBuffer, std::size_t>> free;
};

WindowMemory::Block::Block(std::shared_ptr<Shelf> shelf, LargeBuffer memory, std::size_t size)
    : shelf_(std::move(shelf)), memory_(std::move(memory)), size_(size)
{
}

WindowMemory::Block::~Block()
{
    if (!memory_)
        return;
    std::lock_guard lock(shelf_->mutex);
    try {
        shelf_->free.emplace_back(std::move(memory_), size_);
    } catch (const std::bad_alloc&) {
        // No room on the list: the memory goes back to the system.
    }
}

WindowMemory::WindowMemory() : shelf_(std::make_shared<Block::Shelf>()) {}

WindowMemory& WindowMemory::shared()
{
    static WindowMemory memory;
    return memory;
}

WindowMemory::Block WindowMemory::take(std::size_t bytes)
{
    {
        std::lock_guard lock(shelf_->mutex);
        auto& free = shelf_->free;
        auto best = free.end();
        for (auto it = free.begin(); it != free.end(); ++it)
            if (it->second >= bytes && (best == free.end() || it->second < best->second))
                best = it;
        if (best != free.end()) {
            auto [memory, size] = std::move(*best);
            free.erase(best);
            return Block(shelf_, std::move(memory), size);
        }
    }
    return Block(shelf_, allocateLargeBuffer(bytes), bytes);
}

std::size_t WindowMemory::freeBytes() const
{
    std::lock_guard lock(shelf_->mutex);
    std::size_t total = 0;
    for (const auto& [memory, size] : shelf_->free)
        total += size;
    return total;
}

} // namespace Platform::CoreML
