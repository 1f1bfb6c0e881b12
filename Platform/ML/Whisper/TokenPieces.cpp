#include "Platform/ML/Whisper/TokenPieces.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace Platform::ML {
namespace {

struct PieceCopy {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<std::int32_t> index;
};

} // namespace

TokenPieces::TokenPieces(const char* bytes, std::span<const std::uint32_t> ends, std::span<std::int32_t> index)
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

void TokenPieces::fillIndex(std::span<std::int32_t> index)
{
    std::fill(index.begin(), index.end(), -1);
    index_ = index;
    for (std::size_t id = 0; id < size(); ++id) {
        const std::string_view piece = (*this)[id];
        if (piece.empty())
            continue;
        auto& slot = index[slotOf(piece)];
        if (slot < 0) // keeps the lowest id
            slot = static_cast<std::int32_t>(id);
        longest_ = std::max(longest_, piece.size());
    }
}

std::size_t TokenPieces::slotOf(std::string_view piece) const
{
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(piece);
    for (slot &= mask; index_[slot] >= 0 && (*this)[static_cast<std::size_t>(index_[slot])] != piece;)
        slot = (slot + 1) & mask;
    return slot;
}

std::optional<std::size_t> TokenPieces::find(std::string_view piece) const
{
    if (index_.empty() || piece.empty())
        return std::nullopt;
    const std::int32_t id = index_[slotOf(piece)];
    if (id < 0)
        return std::nullopt;
    return static_cast<std::size_t>(id);
}

bool operator==(const TokenPieces& pieces, const std::vector<std::string>& strings)
{
    return std::ranges::equal(pieces, strings);
}

} // namespace Platform::ML
