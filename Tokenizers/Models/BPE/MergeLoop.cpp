#include "Tokenizers/Models/BPE/MergeLoop.h"

#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Tokenizers {
namespace {

// The word as a list of symbols linked both ways; merging joins a symbol into
// its left neighbour. A symbol is a run of the token's code points, so its
// text is the span from its first code point to the next symbol's: merging
// copies no text. A pair waits under its rank, known by its left symbol and
// that symbol's version: any change of the pair bumps the version of its left
// symbol, so a waiting pair knows when it no longer stands in the word.
struct Symbol {
    std::size_t start;
    int previous;
    int next;
    unsigned version;
    // The symbol's number among the listed pieces; -1: no pair holds it.
    int piece;
};

struct WaitingPair {
    int left;
    unsigned version;
    int mergedPiece;
    // The pair queued before it under the same rank; -1: none.
    int earlier;
};

// Where the pairs of one rank wait: the last one queued. A slot belongs to
// the word it was taken for; the slots of earlier words are free.
struct RankSlot {
    int rank;
    int lastPair;
    std::uint32_t word;
};

// Kept by each thread from word to word, so that merging allocates nothing
// once the thread has seen its longest word.
struct Scratch {
    std::vector<Symbol> symbols;
    // Every pair queued for the word, chained by rank.
    std::vector<WaitingPair> pairs;
    // The ranks that have pairs waiting, a table with open addressing.
    std::vector<RankSlot> rankSlots;
    std::size_t takenSlots = 0;
    std::uint32_t word = 0;
    // The ranks whose pairs wait, lowest on top.
    std::vector<int> ranksWaiting;
    std::vector<WaitingPair> pass;
    std::vector<int> merged;
};

class Word {
public:
    Word(std::string_view token, const MergeRanks& ranks, Scratch& scratch)
        : token_(token), ranks_(ranks), scratch_(scratch), symbols_(scratch.symbols)
    {
        startWord();
        for (std::size_t offset = 0; offset < token.size();) {
            const std::size_t next = static_cast<unsigned char>(token[offset]) < 0x80
                                         ? offset + 1
                                         : Platform::nextCodePointBoundary(token, offset);
            const int index = static_cast<int>(symbols_.size());
            const int piece = ranks.pieceNumber(token.substr(offset, next - offset)).value_or(-1);
            symbols_.push_back(Symbol{offset, index - 1, next < token.size() ? index + 1 : -1, 0, piece});
            offset = next;
        }
        for (int index = 0; index + 1 < static_cast<int>(symbols_.size()); ++index)
            queuePair(index);
    }

    void mergeAll()
    {
        std::vector<WaitingPair>& pass = scratch_.pass;
        std::vector<int>& merged = scratch_.merged;
        while (!scratch_.ranksWaiting.empty()) {
            // One pass: every occurrence of the lowest-ranked pair, left to
            // right; the pairs that merging makes wait for the next pass.
            std::pop_heap(scratch_.ranksWaiting.begin(), scratch_.ranksWaiting.end(), std::greater<>());
            const int rank = scratch_.ranksWaiting.back();
            scratch_.ranksWaiting.pop_back();
            RankSlot& slot = slotFor(rank);
            pass.clear();
            for (int at = slot.lastPair; at >= 0; at = scratch_.pairs[static_cast<std::size_t>(at)].earlier)
                pass.push_back(scratch_.pairs[static_cast<std::size_t>(at)]);
            slot.lastPair = -1;
            std::sort(pass.begin(), pass.end(),
                      [](const WaitingPair& a, const WaitingPair& b) { return a.left < b.left; });
            merged.clear();
            for (const WaitingPair& pair : pass)
                if (symbols_[pair.left].version == pair.version && symbols_[pair.left].next >= 0) {
                    merge(pair.left, pair.mergedPiece);
                    merged.push_back(pair.left);
                }
            for (int index : merged) {
                if (symbols_[index].previous >= 0)
                    queuePair(symbols_[index].previous);
                queuePair(index);
            }
        }
    }

    std::vector<std::string_view> pieces() const
    {
        std::vector<std::string_view> result;
        for (int index = symbols_.empty() ? -1 : 0; index >= 0; index = symbols_[index].next) {
            const int next = symbols_[index].next;
            const std::size_t end = next >= 0 ? symbols_[next].start : token_.size();
            result.push_back(token_.substr(symbols_[index].start, end - symbols_[index].start));
        }
        return result;
    }

private:
    void startWord()
    {
        symbols_.clear();
        scratch_.pairs.clear();
        scratch_.ranksWaiting.clear();
        scratch_.takenSlots = 0;
        // Slots of an earlier word could pass for this one's once the count
        // comes round again: they are all freed then.
        if (++scratch_.word == 0) {
            for (RankSlot& slot : scratch_.rankSlots)
                slot.word = 0;
            scratch_.word = 1;
        }
    }

    // The rank's slot, taken for this word when it has none.
    RankSlot& slotFor(int rank)
    {
        std::vector<RankSlot>& slots = scratch_.rankSlots;
        if (2 * (scratch_.takenSlots + 1) > slots.size())
            growSlots();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = (static_cast<std::size_t>(rank) * 0x9E3779B97F4A7C15ULL >> 32) & mask;;
             at = (at + 1) & mask) {
            RankSlot& slot = slots[at];
            if (slot.word != scratch_.word) {
                slot = RankSlot{rank, -1, scratch_.word};
                ++scratch_.takenSlots;
                return slot;
            }
            if (slot.rank == rank)
                return slot;
        }
    }

    // Twice the slots, with this word's taken ones carried over.
    void growSlots()
    {
        std::vector<RankSlot> taken;
        for (const RankSlot& slot : scratch_.rankSlots)
            if (slot.word == scratch_.word)
                taken.push_back(slot);
        scratch_.rankSlots.assign(std::max<std::size_t>(16, 2 * scratch_.rankSlots.size()), RankSlot{0, -1, 0});
        scratch_.takenSlots = 0;
        for (const RankSlot& slot : taken)
            slotFor(slot.rank).lastPair = slot.lastPair;
    }

    void queuePair(int left)
    {
        const int right = symbols_[left].next;
        if (right < 0 || symbols_[left].piece < 0 || symbols_[right].piece < 0)
            return;
        const std::optional<MergeRanks::Merge> found = ranks_.merge(symbols_[left].piece, symbols_[right].piece);
        if (!found)
            return;
        RankSlot& slot = slotFor(found->rank);
        if (slot.lastPair < 0) {
            scratch_.ranksWaiting.push_back(found->rank);
            std::push_heap(scratch_.ranksWaiting.begin(), scratch_.ranksWaiting.end(), std::greater<>());
        }
        scratch_.pairs.push_back(WaitingPair{left, symbols_[left].version, found->piece, slot.lastPair});
        slot.lastPair = static_cast<int>(scratch_.pairs.size()) - 1;
    }

    void merge(int left, int mergedPiece)
    {
        Symbol& symbol = symbols_[left];
        Symbol& absorbed = symbols_[symbol.next];
        ++symbol.version;
        ++absorbed.version;
        symbol.next = absorbed.next;
        absorbed.next = -1;
        if (symbol.next >= 0)
            symbols_[symbol.next].previous = left;
        if (symbol.previous >= 0)
            ++symbols_[symbol.previous].version;
        symbol.piece = mergedPiece;
    }

    std::string_view token_;
    const MergeRanks& ranks_;
    Scratch& scratch_;
    std::vector<Symbol>& symbols_;
};

} // namespace

std::vector<std::string_view> mergedPieces(std::string_view token, const MergeRanks& ranks)
{
    // Words are short; what one very long pre-token made the scratch hold is
    // given back at once.
    constexpr std::size_t keptSymbols = 4096;
    thread_local Scratch scratch;
    Word word(token, ranks, scratch);
    word.mergeAll();
    std::vector<std::string_view> pieces = word.pieces();
    if (scratch.symbols.capacity() > keptSymbols)
        scratch = Scratch{};
    return pieces;
}

} // namespace Tokenizers
