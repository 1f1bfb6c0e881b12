#include "Tokenizers/Models/BPE/MergeRanks.h"

namespace Tokenizers {
namespace {

std::uint64_t pairKey(int left, int right)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) | static_cast<std::uint32_t>(right);
}

// The code point of a text of one code point below U+0800 in well-formed
// UTF-8, which is written one way only; none for any other text.
std::optional<char32_t> shortCodePoint(std::string_view text)
{
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return static_cast<unsigned char>(text[0]);
    if (text.size() != 2)
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
    if (lead < 0xC2 || lead > 0xDF || (trail & 0xC0) != 0x80)
        return std::nullopt;
    return static_cast<char32_t>(((lead & 0x1F) << 6) | (trail & 0x3F));
}

} // namespace

MergeRanks::MergeRanks(const std::vector<std::vector<std::string>>& merges)
{
    merges_.reserve(merges.size());
    // Most merges make a piece no earlier merge made.
    pieceNumbers_.reserve(merges.size());
    for (std::size_t position = 0; position < merges.size(); ++position) {
        const std::vector<std::string>& pieces = merges[position];
        if (pieces.size() < 2)
            continue;
        const int left = numbered(pieces[0]);
        const int right = numbered(pieces[1]);
        merges_.insert_or_assign(pairKey(left, right), Merge{static_cast<int>(position), -1});
    }
    for (const auto& [piece, number] : pieceNumbers_)
        if (const std::optional<char32_t> codePoint = shortCodePoint(piece))
            shortPieceNumbers_[*codePoint] = number + 1;
    // Every piece is numbered now, so each pair learns what it makes.
    for (const std::vector<std::string>& pieces : merges)
        if (pieces.size() >= 2)
            merges_[pairKey(pieceNumbers_.at(pieces[0]), pieceNumbers_.at(pieces[1]))].piece =
                pieceNumber(pieces[0] + pieces[1]).value_or(-1);
}

int MergeRanks::numbered(const std::string& piece)
{
    return pieceNumbers_.try_emplace(piece, static_cast<int>(pieceNumbers_.size())).first->second;
}

std::optional<int> MergeRanks::pieceNumber(std::string_view piece) const
{
    if (const std::optional<char32_t> codePoint = shortCodePoint(piece)) {
        const int number = shortPieceNumbers_[*codePoint];
        return number == 0 ? std::nullopt : std::optional<int>(number - 1);
    }
    const auto found = pieceNumbers_.find(piece);
    return found == pieceNumbers_.end() ? std::nullopt : std::optional<int>(found->second);
}

std::optional<MergeRanks::Merge> MergeRanks::merge(int leftPiece, int rightPiece) const
{
    const auto found = merges_.find(pairKey(leftPiece, rightPiece));
    return found == merges_.end() ? std::nullopt : std::optional<Merge>(found->second);
}

std::optional<int> MergeRanks::rank(std::string_view left, std::string_view right) const
{
    const std::optional<int> leftPiece = pieceNumber(left);
    const std::optional<int> rightPiece = pieceNumber(right);
    if (!leftPiece || !rightPiece)
        return std::nullopt;
    const std::optional<Merge> found = merge(*leftPiece, *rightPiece);
    return found ? std::optional<int>(found->rank) : std::nullopt;
}

} // namespace Tokenizers
