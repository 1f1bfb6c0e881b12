#include "Tokenizers/Models/BPE/MergeLoop.h"

#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace Tokenizers {
namespace {

// The word as a list of symbols linked both ways; merging joins a symbol into
// its left neighbour. A symbol is a run of the token's code points, so its
// text is the span from its first code point to the next symbol's: merging
// copies no text. A pair waits under its rank, known by its left symbol and
// that symbol's version: any change of the pair bumps the version of its left
// symbol, so a waiting pair knows when it no longer stands in the word.
struct Link {
    int previous;
    int next;
    unsigned version;
    // The symbol's number among the listed pieces; -1: no pair holds it.
    int piece;
};

struct WaitingPair {
    int left;
    unsigned version;
};

class Word {
public:
    Word(std::string_view token, const MergeRanks& ranks) : token_(token), ranks_(ranks)
    {
        for (std::size_t offset = 0; offset < token.size(); offset = Platform::nextCodePointBoundary(token, offset))
            starts_.push_back(offset);
        const int count = static_cast<int>(starts_.size());
        starts_.push_back(token.size());
        links_.reserve(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index)
            links_.push_back(Link{index - 1, index + 1 < count ? index + 1 : -1, 0, -1});
        for (int index = 0; index < count; ++index)
            links_[index].piece = pieceOf(index);
        for (int index = 0; index + 1 < count; ++index)
            queuePair(index);
    }

    void mergeAll()
    {
        while (!ranksWaiting_.empty()) {
            // One pass: every occurrence of the lowest-ranked pair, left to
            // right; the pairs that merging makes wait for the next pass.
            const int rank = ranksWaiting_.top();
            ranksWaiting_.pop();
            std::vector<WaitingPair> pairs = std::move(waiting_.extract(rank).mapped());
            std::sort(pairs.begin(), pairs.end(),
                      [](const WaitingPair& a, const WaitingPair& b) { return a.left < b.left; });
            std::vector<int> merged;
            for (const WaitingPair& pair : pairs)
                if (links_[pair.left].version == pair.version && links_[pair.left].next >= 0) {
                    merge(pair.left);
                    merged.push_back(pair.left);
                }
            for (int index : merged) {
                if (links_[index].previous >= 0)
                    queuePair(links_[index].previous);
                queuePair(index);
            }
        }
    }

    std::vector<std::string_view> pieces() const
    {
        std::vector<std::string_view> result;
        for (int index = links_.empty() ? -1 : 0; index >= 0; index = links_[index].next)
            result.push_back(text(index));
        return result;
    }

private:
    // The text from the symbol's first code point up to the next symbol.
    std::string_view text(int index) const
    {
        const std::size_t end = links_[index].next >= 0 ? starts_[links_[index].next] : token_.size();
        return token_.substr(starts_[index], end - starts_[index]);
    }

    int pieceOf(int index) const { return ranks_.pieceNumber(text(index)).value_or(-1); }

    void queuePair(int left)
    {
        const int right = links_[left].next;
        if (right < 0 || links_[left].piece < 0 || links_[right].piece < 0)
            return;
        const std::optional<int> rank = ranks_.rank(links_[left].piece, links_[right].piece);
        if (!rank)
            return;
        auto [bucket, added] = waiting_.try_emplace(*rank);
        if (added)
            ranksWaiting_.push(*rank);
        bucket->second.push_back(WaitingPair{left, links_[left].version});
    }

    void merge(int left)
    {
        Link& link = links_[left];
        Link& absorbed = links_[link.next];
        ++link.version;
        ++absorbed.version;
        link.next = absorbed.next;
        absorbed.next = -1;
        if (link.next >= 0)
            links_[link.next].previous = left;
        if (link.previous >= 0)
            ++links_[link.previous].version;
        link.piece = pieceOf(left);
    }

    std::string_view token_;
    const MergeRanks& ranks_;
    // Where each code point starts, and the token's end.
    std::vector<std::size_t> starts_;
    std::vector<Link> links_;
    // The pairs in the word by rank, and the ranks that have pairs, lowest first.
    std::unordered_map<int, std::vector<WaitingPair>> waiting_;
    std::priority_queue<int, std::vector<int>, std::greater<>> ranksWaiting_;
};

} // namespace

std::vector<std::string_view> mergedPieces(std::string_view token, const MergeRanks& ranks)
{
    Word word(token, ranks);
    word.mergeAll();
    return word.pieces();
}

} // namespace Tokenizers
