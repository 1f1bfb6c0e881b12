#pragma once

// Distinct texts numbered in the order they were first added, kept back to
// back in one block: a vocabulary of tens of thousands of pieces costs its
// bytes and a few words a piece, where a node-based map costs an allocation
// and several words for each.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tokenizers {

class TextIndex {
public:
    struct Insertion {
        int number;
        bool added;
    };

    // Room for this many texts of this many bytes in all.
    void reserve(std::size_t count, std::size_t bytes);
    // The text's number, the next one when the text is new.
    Insertion insert(std::string_view text);
    std::optional<int> find(std::string_view text) const;
    // The text of a number below size().
    std::string_view text(int number) const
    {
        return std::string_view(bytes_).substr(starts_[number], starts_[number + 1] - starts_[number]);
    }
    std::size_t size() const { return starts_.size() - 1; }

private:
    // A slot holds the upper half of its text's hash beside the number plus
    // one, so that most probes compare no bytes; 0 is an empty slot.
    static std::uint64_t slotValue(std::size_t hash, int number);
    std::size_t firstSlot(std::size_t hash) const;
    // The slot that holds the text, or the empty one where it would go.
    std::size_t slotOf(std::string_view text, std::size_t hash) const;
    void grow();

    std::string bytes_;
    std::vector<std::uint32_t> starts_{0};
    // Open addressing, at most half full, so that a look-up mostly reads one
    // cache line of slots.
    std::vector<std::uint64_t> slots_;
};

} // namespace Tokenizers
