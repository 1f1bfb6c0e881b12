#include "Tokenizers/Models/BPE/MergeRanks.h"

namespace Tokenizers {
namespace {

std::uint64_t pairKey(int left, int right)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) | static_cast<std::uint32_t>(right);
}

} // namespace

MergeRanks::MergeRanks(const std::vector<std::vector<std::string>>& merges)
{
    ranks_.reserve(merges.size());
    // Most merges make a piece no earlier merge made.
    pieceNumbers_.reserve(merges.size());
    for (std::size_t position = 0; position < merges.size(); ++position) {
        const std::vector<std::string>& pieces = merges[position];
        if (pieces.size() < 2)
            continue;
        const int left = numbered(pieces[0]);
        const int right = numbered(pieces[1]);
        ranks_.insert_or_assign(pairKey(left, right), static_cast<int>(position));
    }
}

int MergeRanks::numbered(const std::string& piece)
{
    return pieceNumbers_.try_emplace(piece, static_cast<int>(pieceNumbers_.size())).first->second;
}

std::optional<int> MergeRanks::pieceNumber(std::string_view piece) const
{
    const auto found = pieceNumbers_.find(piece);
    return found == pieceNumbers_.end() ? std::nullopt : std::optional<int>(found->second);
}

std::optional<int> MergeRanks::rank(int leftPiece, int rightPiece) const
{
    const auto found = ranks_.find(pairKey(leftPiece, rightPiece));
    return found == ranks_.end() ? std::nullopt : std::optional<int>(found->second);
}

std::optional<int> MergeRanks::rank(std::string_view left, std::string_view right) const
{
    const std::optional<int> leftPiece = pieceNumber(left);
    const std::optional<int> rightPiece = pieceNumber(right);
    return leftPiece && rightPiece ? rank(*leftPiece, *rightPiece) : std::nullopt;
}

} // namespace Tokenizers
