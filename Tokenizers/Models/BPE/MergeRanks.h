#pragma once

// The ranks of a merges list.

#include "Tokenizers/TextMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tokenizers {

// The rank of each mergeable pair: the position of its entry in the merges
// list, 0 first. Pieces compare exactly, code point by code point, as the
// vocabulary and the merges were built: a pair written with a decomposed
// letter is not the pair written with the composed one.
class MergeRanks {
public:
    MergeRanks() = default;
    // Only the first two pieces of an entry count. An entry with fewer cannot
    // be a pair and is skipped; later entries keep their positions. A pair
    // listed twice has the rank of its last listing.
    explicit MergeRanks(const std::vector<std::vector<std::string>>& merges);

    std::optional<int> rank(std::string_view left, std::string_view right) const;

    // Pieces that some listed pair holds are numbered, so that pairs are
    // looked up by two numbers.
    std::optional<int> pieceNumber(std::string_view piece) const;
    std::optional<int> rank(int leftPiece, int rightPiece) const;

private:
    int numbered(const std::string& piece);

    TextMap<int> pieceNumbers_;
    std::unordered_map<std::uint64_t, int> ranks_;
};

} // namespace Tokenizers
