#pragma once

// The lattice of a Unigram segmentation: one node per vocabulary token found
// at a character position (offsets and lengths count code points, as the
// vocabularies of tokenizer files are made of them), and the Viterbi pass
// that picks the path of the highest total score. Nodes refer to each other
// by index, so a long path needs neither shared ownership nor recursion, and
// the lists of nodes that begin and end at each offset are chains through
// the nodes, so that a long text costs no allocation per character.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tokenizers {

struct TokenLatticeNode {
    int tokenId = 0;
    float score = 0; // beside the id, where it takes no padding
    std::size_t startOffset = 0;
    std::size_t length = 0;
    // The best predecessor's index and the best path score up to and
    // including this node, set by the Viterbi pass.
    std::optional<std::size_t> prev;
    float backtraceScore = 0;

    // "TokenLatticeNode(tokenId: 5, startOffset: 2, length: 1, score: -3.5,
    // prev: false, backtraceScore: 0.0)": the scores in their shortest exact
    // form, and whether a predecessor is set.
    std::string description() const;
};

class TokenLattice {
public:
    // The begin-of-sentence node ends at 0 and the end-of-sentence node
    // starts at the code point count.
    TokenLattice(std::string_view sentence, int bosTokenId, int eosTokenId);

    std::string_view sentence() const { return sentence_; }
    // The sentence's code points in order, each a view of its bytes.
    const std::vector<std::string_view>& codePoints() const { return codePoints_; }
    const std::vector<TokenLatticeNode>& nodes() const { return nodes_; }

    void insert(std::size_t startOffset, std::size_t length, float score, int tokenId);

    // The best path's nodes in text order, without the two sentence nodes;
    // empty when some offset starts no node. Of equally scored predecessors
    // the first inserted wins, which is the longest one.
    std::vector<TokenLatticeNode> viterbi();
    // The text of each node of the best path.
    std::vector<std::string> tokens();

private:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // A list of nodes in insertion order: its first and last node, and each
    // node's successor in `Links`.
    struct List {
        std::size_t first = none;
        std::size_t last = none;
    };
    struct Links {
        std::size_t nextBeginning = none;
        std::size_t nextEnding = none;
    };

    std::size_t add(TokenLatticeNode node);
    void append(List& list, std::size_t node, std::size_t Links::*next);

    std::string_view sentence_;
    std::vector<std::string_view> codePoints_;
    std::vector<TokenLatticeNode> nodes_;
    std::vector<Links> links_;
    std::vector<List> beginNodes_;
    std::vector<List> endNodes_;
};

} // namespace Tokenizers
