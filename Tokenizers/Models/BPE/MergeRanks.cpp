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

void MergeRanks::Builder::reserve(std::size_t entryCount)
{
    // Most merges make a piece no earlier merge made.
    pieces_.reserve(entryCount, 0);
    listed_.reserve(entryCount);
}

void MergeRanks::Builder::append(std::span<const std::string> pieces)
{
    if (pieces.size() >= 2)
        listed_.push_back({pieces_.insert(pieces[0]).number, pieces_.insert(pieces[1]).number, entries_});
    ++entries_;
}

MergeRanks::MergeRanks(const std::vector<std::vector<std::string>>& merges)
    : MergeRanks([&merges] {
          Builder builder;
          builder.reserve(merges.size());
          for (const std::vector<std::string>& pieces : merges)
              builder.append(pieces);
          return builder;
      }())
{
}

MergeRanks::MergeRanks(Builder merges) : pieces_(std::move(merges.pieces_))
{
    std::size_t slotCount = 16;
    for (slotShift_ = 60; slotCount < 2 * merges.listed_.size(); slotCount *= 2)
        --slotShift_;
    pairs_.assign(slotCount, PairSlot{emptyKey, {}});
    for (const Builder::Listed& pair : merges.listed_) {
        const std::uint64_t key = pairKey(pair.left, pair.right);
        PairSlot& slot = slotFor(key);
        slot.key = key;
        slot.merge.rank = pair.rank;
    }
    for (int number = 0; number < static_cast<int>(pieces_.size()); ++number)
        if (const std::optional<char32_t> codePoint = shortCodePoint(pieces_.text(number)))
            shortPieceNumbers_[*codePoint] = number + 1;
    // Every piece is numbered now, so each pair learns what it makes.
    std::string joined;
    for (const Builder::Listed& pair : merges.listed_) {
        joined.assign(pieces_.text(pair.left)).append(pieces_.text(pair.right));
        slotFor(pairKey(pair.left, pair.right)).merge.piece = pieceNumber(joined).value_or(-1);
    }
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

std::optional<int> MergeRanks::pieceNumber(std::string_view piece) const
{
    if (const std::optional<char32_t> codePoint = shortCodePoint(piece)) {
        const int number = shortPieceNumbers_[*codePoint];
        return number == 0 ? std::nullopt : std::optional<int>(number - 1);
    }
    return pieces_.find(piece);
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
