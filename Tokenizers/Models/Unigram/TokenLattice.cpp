#include "Tokenizers/Models/Unigram/TokenLattice.h"

#include "Platform/Text/Format.h"
#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>

namespace Tokenizers {
namespace {

TokenLatticeNode node(int tokenId, std::size_t startOffset, std::size_t length, float score)
{
    TokenLatticeNode node;
    node.tokenId = tokenId;
    node.startOffset = startOffset;
    node.length = length;
    node.score = score;
    return node;
}

} // namespace

std::string TokenLatticeNode::description() const
{
    return "TokenLatticeNode(tokenId: " + std::to_string(tokenId) + ", startOffset: " + std::to_string(startOffset) +
           ", length: " + std::to_string(length) + ", score: " + Platform::shortestText(score) +
           ", prev: " + Platform::booleanText(prev.has_value()) +
           ", backtraceScore: " + Platform::shortestText(backtraceScore) + ")";
}

TokenLattice::TokenLattice(std::string_view sentence, int bosTokenId, int eosTokenId)
    : sentence_(sentence), codePoints_(Platform::codePointTexts(sentence))
{
    const std::size_t count = codePoints_.size();
    // Every offset starts at least one node.
    nodes_.reserve(count + 2);
    links_.reserve(count + 2);
    beginNodes_.resize(count + 1);
    endNodes_.resize(count + 1);
    append(endNodes_[0], add(node(bosTokenId, 0, 0, 0)), &Links::nextEnding);
    append(beginNodes_[count], add(node(eosTokenId, count, 0, 0)), &Links::nextBeginning);
}

std::size_t TokenLattice::add(TokenLatticeNode node)
{
    nodes_.push_back(node);
    links_.emplace_back();
    return nodes_.size() - 1;
}

void TokenLattice::append(List& list, std::size_t node, std::size_t Links::*next)
{
    if (list.last == none)
        list.first = node;
    else
        links_[list.last].*next = node;
    list.last = node;
}

void TokenLattice::insert(std::size_t startOffset, std::size_t length, float score, int tokenId)
{
    const std::size_t index = add(node(tokenId, startOffset, length, score));
    append(beginNodes_[startOffset], index, &Links::nextBeginning);
    append(endNodes_[startOffset + length], index, &Links::nextEnding);
}

std::vector<TokenLatticeNode> TokenLattice::viterbi()
{
    for (std::size_t offset = 0; offset < beginNodes_.size(); ++offset) {
        if (beginNodes_[offset].first == none)
            return {};
        for (std::size_t right = beginNodes_[offset].first; right != none; right = links_[right].nextBeginning) {
            TokenLatticeNode& node = nodes_[right];
            node.prev.reset();
            std::optional<float> bestScore;
            for (std::size_t left = endNodes_[offset].first; left != none; left = links_[left].nextEnding) {
                const float score = nodes_[left].backtraceScore + node.score;
                // Only a strictly greater score replaces the best, so a NaN never does.
                if (!bestScore || score > *bestScore) {
                    bestScore = score;
                    node.prev = left;
                }
            }
            if (bestScore)
                node.backtraceScore = *bestScore;
        }
    }
    std::vector<TokenLatticeNode> path;
    std::optional<std::size_t> index = nodes_[beginNodes_.back().first].prev;
    if (!index)
        return {};
    for (; nodes_[*index].prev; index = nodes_[*index].prev)
        path.push_back(nodes_[*index]);
    std::ranges::reverse(path);
    return path;
}

std::vector<std::string> TokenLattice::tokens()
{
    std::vector<std::string> pieces;
    for (const TokenLatticeNode& node : viterbi()) {
        const std::size_t begin = static_cast<std::size_t>(codePoints_[node.startOffset].data() - sentence_.data());
        const std::string_view last = codePoints_[node.startOffset + node.length - 1];
        pieces.emplace_back(
            sentence_.substr(begin, static_cast<std::size_t>(last.data() - sentence_.data()) + last.size() - begin));
    }
    return pieces;
}

} // namespace Tokenizers
