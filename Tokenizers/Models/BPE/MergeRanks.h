#pragma once

// The ranks of a merges list.

#include "Tokenizers/TextIndex.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tokenizers {

// The rank of each mergeable pair: the position of its entry in the merges
// list, 0 first. Pieces compare exactly, code point by code point, as the
// vocabulary and the merges were built: a pair written with a decomposed
// letter is not the pair written with the composed one.
class MergeRanks {
public:
    // What merging a pair gives: its rank, and the number of the merged piece
    // when a listed pair holds it (-1 otherwise), so that the merge loop
    // never looks a merged text up.
    struct Merge {
        int rank = 0;
        int piece = -1;
    };

    // A merges list read one entry at a time, so that the list need not be
    // held whole beside the ranks.
    class Builder {
    public:
        void reserve(std::size_t entryCount);
        // The next entry. Only its first two pieces count; an entry with fewer
        // cannot be a pair and is skipped, keeping its position.
        void append(std::span<const std::string> pieces);

    private:
        friend class MergeRanks;
        struct Listed {
            int left;
            int right;
            int rank;
        };
        TextIndex pieces_;
        std::vector<Listed> listed_;
        int entries_ = 0;
    };

    MergeRanks() = default;
    // A pair listed twice has the rank of its last listing.
    explicit MergeRanks(Builder merges);
    explicit MergeRanks(const std::vector<std::vector<std::string>>& merges);

    std::optional<int> rank(std::string_view left, std::string_view right) const;

    // Pieces that some listed pair holds are numbered, so that pairs are
    // looked up by two numbers.
    std::optional<int> pieceNumber(std::string_view piece) const;
    std::optional<Merge> merge(int leftPiece, int rightPiece) const;

private:
    // A pair by its two piece numbers, in a table with open addressing that is
    // at most half full, so that a look-up mostly reads a single cache line.
    struct PairSlot {
        std::uint64_t key;
        Merge merge;
    };

    std::size_t firstSlot(std::uint64_t key) const;
    PairSlot& slotFor(std::uint64_t key);

    // Every piece some listed pair holds, numbered.
    TextIndex pieces_;
    // The numbers of the pieces that are one code point below U+0800 (every
    // letter of the byte-level alphabet), by code point, plus one; 0: none.
    std::array<int, 0x800> shortPieceNumbers_{};
    std::vector<PairSlot> pairs_;
    int slotShift_ = 64;
};

} // namespace Tokenizers
