#pragma once

// Distinct texts numbered in the order they were first added, kept back to
// back in one block: a vocabulary of tens of thousands of pieces costs its
// bytes and a few words a piece, where a node-based map costs an allocation
// and several words for each.

#include <cstdint>
#include <cstring>
#include <functional>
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
    // The text's number, the next one when the text is new. The text must not
    // be a view of one the index holds: adding may move them.
    Insertion insert(std::string_view text);
    std::optional<int> find(std::string_view text) const
    {
        if (slots_.empty())
            return std::nullopt;
        const std::uint64_t value = slots_[slotOf(text, hashOf(text))];
        if (value == emptySlot)
            return std::nullopt;
        return static_cast<int>(readWord(recordIn(value)));
    }
    // The text of a number below size().
    std::string_view text(int number) const { return textAt(records_[number]); }
    std::size_t size() const { return records_.size(); }

private:
    // Each text is a record in the block: its number and its length, then its
    // bytes, so that a look-up reads the slot and then one place in the block.
    static constexpr std::size_t headerSize = 2 * sizeof(std::uint32_t);

    static constexpr std::uint64_t emptySlot = 0;
    static constexpr std::uint64_t tagMask = 0xFFFFFFFF00000000u;

    static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
    static std::uint64_t slotValue(std::size_t hash, std::uint32_t record)
    {
        return (static_cast<std::uint64_t>(hash) & tagMask) | (static_cast<std::uint64_t>(record) + 1);
    }
    static std::uint32_t recordIn(std::uint64_t slot) { return static_cast<std::uint32_t>((slot & ~tagMask) - 1); }

    std::uint32_t readWord(std::size_t offset) const
    {
        std::uint32_t word;
        std::memcpy(&word, block_.data() + offset, sizeof word);
        return word;
    }
    std::string_view textAt(std::uint32_t record) const
    {
        return std::string_view(block_.data() + record + headerSize, readWord(record + sizeof(std::uint32_t)));
    }
    std::size_t firstSlot(std::size_t hash) const { return hash & (slots_.size() - 1); }
    // The slot that holds the text, or the empty one where it would go.
    std::size_t slotOf(std::string_view text, std::size_t hash) const
    {
        const std::uint64_t tag = static_cast<std::uint64_t>(hash) & tagMask;
        for (std::size_t slot = firstSlot(hash);; slot = (slot + 1) & (slots_.size() - 1)) {
            const std::uint64_t value = slots_[slot];
            if (value == emptySlot || ((value & tagMask) == tag && textAt(recordIn(value)) == text))
                return slot;
        }
    }
    void rebuildSlots(std::size_t count);

    std::string block_;
    // Where each text's record starts, by number.
    std::vector<std::uint32_t> records_;
    // Open addressing, at most half full. A slot holds the upper half of its
    // text's hash, so that most probes compare no bytes, beside the record's
    // offset plus one; 0 is an empty slot.
    std::vector<std::uint64_t> slots_;
};

} // namespace Tokenizers
