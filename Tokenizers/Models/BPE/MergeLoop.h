#pragma once

// The merge loop of byte-pair encoding: one word and the ranks of a merges
// list in, the word's pieces out. It knows nothing of vocabularies or files.

#include "Tokenizers/Models/BPE/MergeRanks.h"

#include <string_view>
#include <vector>

namespace Tokenizers {

// The pieces of `token` after merging, as views into it that cover it in
// order. The token starts as its code points; each pass takes the
// lowest-ranked adjacent pair left and merges every occurrence of it, left to
// right without overlap ("a a a" by (a, a) gives "aa a"); merging ends when no
// adjacent pair has a rank. Pieces compare exactly. A malformed UTF-8
// sequence is one code point.
std::vector<std::string_view> mergedPieces(std::string_view token, const MergeRanks& ranks);

} // namespace Tokenizers
