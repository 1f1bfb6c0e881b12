#pragma once

#include "Platform/Memory/LargeBuffer.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::CoreML {

// The large memory one audio window's work takes in turn: the encoder's
// scratch while it runs, then the window's cross-attention keys and values
// while the window is decoded. A window never needs both at once, so the
// kinds borrow it from one shelf, and a transcription takes one block
// however many models it runs. Blocks come back to the shelf when their
// holder lets go and are kept for the next window: fresh memory costs a page
// fault per page on its first write. The shelf keeps as many blocks as
// windows have ever been worked on at once.
class WindowMemory {
public:
    class Block {
    public:
        Block(Block&&) noexcept = default;
        Block& operator=(Block&&) noexcept = default;
        ~Block();

        std::byte* data() const { return memory_.get(); }
        std::size_t size() const { return size_; }

    private:
        friend class WindowMemory;
        struct Shelf;
        Block(std::shared_ptr<Shelf> shelf, LargeBuffer memory, std::size_t size);

        std::shared_ptr<Shelf> shelf_;
        LargeBuffer memory_;
        std::size_t size_ = 0;
    };

    WindowMemory();

    // The one shelf the process's models share.
    static WindowMemory& shared();

    // At least `bytes` of uninitialised memory: the smallest free block that
    // holds them, else a new one. Throws std::bad_alloc.
    Block take(std::size_t bytes);

    // Bytes on the shelf now, not lent out.
    std::size_t freeBytes() const;

private:
    std::shared_ptr<Block::Shelf> shelf_;
};

} // namespace Platform::CoreML
