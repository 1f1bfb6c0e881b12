#include "Tokenizers/Models/BPE/MergeRanks.h"

namespace Tokenizers {
namespace {

std::uint64_t pairKey(int left, int right)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) | static_cast<std::uint32_t>(right);
}

// No pair has this key: piece numbers are below 2^31.
constexpr std::uint64_t emptyKey = ~std::uint64_t{0};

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
    std::size_t slotCount = 16;
    for (slotShift_ = 60; slotCount < 2 * merges.size(); slotCount *= 2)
        --slotShift_;
    pairs_.assign(slotCount, PairSlot{emptyKey, {}});
    // Most merges make a piece no earlier merge made.
    pieceNumbers_.reserve(merges.size());
    for (std::size_t position = 0; position < merges.size(); ++position) {
        const std::vector<std::string>& pieces = merges[position];
        if (pieces.size() < 2)
            continue;
        const std::uint64_t key = pairKey(numbered(pieces[0]), numbered(pieces[1]));
        PairSlot& slot = slotFor(key);
        slot.key = key;
        slot.merge.rank = static_cast<int>(position);
    }
    for (const auto& [piece, number] : pieceNumbers_)
        if (const std::optional<char32_t> codePoint = shortCodePoint(piece))
            shortPieceNumbers_[*codePoint] = number + 1;
    // Every piece is numbered now, so each pair learns what it makes.
    for (const std::vector<std::string>& pieces : merges)
        if (pieces.size() >= 2)
            slotFor(pairKey(pieceNumbers_.at(pieces[0]), pieceNumbers_.at(pieces[1]))).merge.piece =
                pieceNumber(pieces[0] + pieces[1]).value_or(-1);
}

std::size_t MergeRanks::firstSlot(std::uint64_t key) const
{
    // Multiplying spreads the numbers of neighbouring pieces over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> slotShift_);
}

MergeRanks::PairSlot& MergeRanks::slotFor(std::uint64_t key)
{
    for (std::size_t slot = firstSlot(key);; slot = (slot + 1) & (pairs_.size() - 1))
        if (pairs_[slot].key == key || pairs_[slot].key == emptyKey)
            return pairs_[slot];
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
    if (pairs_.empty())
        return std::nullopt;
    const std::uint64_t key = pairKey(leftPiece, rightPiece);
    for (std::size_t slot = firstSlot(key);; slot = (slot + 1) & (pairs_.size() - 1)) {
        if (pairs_[slot].key == key)
            return pairs_[slot].merge;
        if (pairs_[slot].key == emptyKey)
            return std::nullopt;
    }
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
