#include "Platform/ML/Whisper/TokenPieces.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace Platform::ML {
namespace {

struct PieceCopy {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<TokenPieces::IndexSlot> index;
};

} // namespace

TokenPieces::TokenPieces(const char* bytes, std::span<const std::uint32_t> ends, std::span<IndexSlot> index)
    : bytes_(bytes), ends_(ends)
{
    fillIndex(index);
}

TokenPieces::TokenPieces(const std::vector<std::string>& pieces)
{
    auto copy = std::make_shared<PieceCopy>();
    copy->ends.reserve(pieces.size());
    for (const auto& piece : pieces) {
        copy->bytes += piece;
        copy->ends.push_back(static_cast<std::uint32_t>(copy->bytes.size()));
    }
    copy->index.resize(indexSlots(pieces.size()));
    bytes_ = copy->bytes.data();
    ends_ = copy->ends;
    fillIndex(copy->index);
    copy_ = std::move(copy);
}

std::size_t TokenPieces::indexSlots(std::size_t count)
{
    // At most half the slots taken keeps the runs of taken slots short.
    return std::bit_ceil(std::max<std::size_t>(2 * count, 2));
}

void TokenPieces::fillIndex(std::span<IndexSlot> index)
{
    std::fill(index.begin(), index.end(), IndexSlot{-1, 0});
    index_ = index;
    for (std::size_t id = 0; id < size(); ++id) {
        const std::string_view piece = (*this)[id];
        if (piece.empty())
            continue;
        const auto [slot, check] = slotOf(piece);
        if (index[slot].id < 0) // keeps the lowest id
            index[slot] = {static_cast<std::int32_t>(id), check};
        longest_ = std::max(longest_, piece.size());
    }
}

std::pair<std::size_t, std::uint32_t> TokenPieces::slotOf(std::string_view piece) const
{
    const std::size_t mask = index_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(piece);
    const auto check = static_cast<std::uint32_t>(hash >> 32);
    std::size_t slot = hash & mask;
    for (; index_[slot].id >= 0; slot = (slot + 1) & mask)
        if (index_[slot].check == check && (*this)[static_cast<std::size_t>(index_[slot].id)] == piece)
            break;
    return {slot, check};
}

std::optional<std::size_t> TokenPieces::find(std::string_view piece) const
{
    if (index_.empty() || piece.empty())
        return std::nullopt;
    const std::int32_t id = index_[slotOf(piece).first].id;
    if (id < 0)
        return std::nullopt;
    return static_cast<std::size_t>(id);
}

bool operator==(const TokenPieces& pieces, const std::vector<std::string>& strings)
{
    return std::ranges::equal(pieces, strings);
}

} // namespace Platform::ML
