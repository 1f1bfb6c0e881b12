#include "Tokenizers/TextIndex.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace Tokenizers {
void TextIndex::reserve(std::size_t count, std::size_t bytes)
{
    block_.reserve(bytes + count * headerSize);
    records_.reserve(count);
    if (2 * count > slots_.size())
        rebuildSlots(count);
}

void TextIndex::rebuildSlots(std::size_t count)
{
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), emptySlot);
    for (const std::uint32_t record : records_) {
        const std::size_t hash = hashOf(textAt(record));
        std::size_t slot = firstSlot(hash);
        while (slots_[slot] != emptySlot)
            slot = (slot + 1) & (slots_.size() - 1);
        slots_[slot] = slotValue(hash, record);
    }
}

TextIndex::Insertion TextIndex::insert(std::string_view text)
{
    if (2 * (size() + 1) > slots_.size())
        rebuildSlots(std::max<std::size_t>(8, 2 * size()));
    const std::size_t hash = hashOf(text);
    const std::size_t slot = slotOf(text, hash);
    if (slots_[slot] != emptySlot)
        return {static_cast<int>(readWord(recordIn(slots_[slot]))), false};
    // Records are found by 32-bit offsets, and the last offset plus one must
    // still differ from an empty slot's value.
    if (block_.size() + headerSize + text.size() >= std::numeric_limits<std::uint32_t>::max() ||
        size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Too many texts for a text index");
    const auto record = static_cast<std::uint32_t>(block_.size());
    const auto number = static_cast<std::uint32_t>(size());
    const auto length = static_cast<std::uint32_t>(text.size());
    block_.append(reinterpret_cast<const char*>(&number), sizeof number);
    block_.append(reinterpret_cast<const char*>(&length), sizeof length);
    block_.append(text);
    records_.push_back(record);
    slots_[slot] = slotValue(hash, record);
    return {static_cast<int>(number), true};
}

} // namespace Tokenizers
