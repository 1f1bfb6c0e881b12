#include "Tokenizers/TextIndex.h"

#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>

namespace Tokenizers {
namespace {

constexpr std::uint64_t emptySlot = 0;

std::size_t hashOf(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

int numberIn(std::uint64_t slot)
{
    return static_cast<int>(slot & 0xFFFFFFFFu) - 1;
}

} // namespace

std::uint64_t TextIndex::slotValue(std::size_t hash, int number)
{
    return (static_cast<std::uint64_t>(hash) & 0xFFFFFFFF00000000u) | static_cast<std::uint32_t>(number + 1);
}

std::size_t TextIndex::firstSlot(std::size_t hash) const
{
    return hash & (slots_.size() - 1);
}

void TextIndex::reserve(std::size_t count, std::size_t bytes)
{
    bytes_.reserve(bytes);
    starts_.reserve(count + 1);
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, 2 * count));
    if (wanted > slots_.size()) {
        slots_.assign(wanted, emptySlot);
        for (int number = 0; number < static_cast<int>(size()); ++number) {
            const std::size_t hash = hashOf(text(number));
            slots_[slotOf(text(number), hash)] = slotValue(hash, number);
        }
    }
}

void TextIndex::grow()
{
    reserve(std::max<std::size_t>(8, 2 * size()), bytes_.size());
}

std::size_t TextIndex::slotOf(std::string_view text, std::size_t hash) const
{
    const std::uint64_t tag = static_cast<std::uint64_t>(hash) & 0xFFFFFFFF00000000u;
    for (std::size_t slot = firstSlot(hash);; slot = (slot + 1) & (slots_.size() - 1)) {
        const std::uint64_t value = slots_[slot];
        if (value == emptySlot || ((value & 0xFFFFFFFF00000000u) == tag && this->text(numberIn(value)) == text))
            return slot;
    }
}

TextIndex::Insertion TextIndex::insert(std::string_view text)
{
    if (2 * (size() + 1) > slots_.size())
        grow();
    const std::size_t hash = hashOf(text);
    const std::size_t slot = slotOf(text, hash);
    if (slots_[slot] != emptySlot)
        return {numberIn(slots_[slot]), false};
    // Texts are found by 32-bit offsets and numbers.
    if (bytes_.size() + text.size() > std::numeric_limits<std::uint32_t>::max() ||
        size() >= static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
        throw std::length_error("Too many texts for a text index");
    const int number = static_cast<int>(size());
    bytes_.append(text);
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    slots_[slot] = slotValue(hash, number);
    return {number, true};
}

std::optional<int> TextIndex::find(std::string_view text) const
{
    if (slots_.empty())
        return std::nullopt;
    const std::uint64_t value = slots_[slotOf(text, hashOf(text))];
    return value == emptySlot ? std::nullopt : std::optional<int>(numberIn(value));
}

} // namespace Tokenizers
