#include "Tokenizers/Models/BPE/MergeLoop.h"

#include "Platform/Text/UnicodeScalars.h"

#include <gtest/gtest.h>

#include <random>

using namespace Tokenizers;

namespace {

using MergedPieces = std::vector<std::string>;

MergedPieces merged(std::string_view token, const MergeRanks& ranks)
{
    const std::vector<std::string_view> pieces = mergedPieces(token, ranks);
    return {pieces.begin(), pieces.end()};
}

// The merge loop written out plainly: every pass rebuilds the word's pairs,
// picks the lowest-ranked one and rescans the whole word for it.
MergedPieces mergedPlainly(std::string_view token, const MergeRanks& ranks)
{
    MergedPieces word;
    for (std::size_t offset = 0; offset < token.size();) {
        const std::size_t next = Platform::nextCodePointBoundary(token, offset);
        word.emplace_back(token.substr(offset, next - offset));
        offset = next;
    }
    while (word.size() > 1) {
        std::optional<std::pair<int, std::size_t>> best;
        for (std::size_t index = 0; index + 1 < word.size(); ++index)
            if (auto rank = ranks.rank(word[index], word[index + 1]))
                if (!best || *rank < best->first)
                    best = {{*rank, index}};
        if (!best)
            break;
        const std::string first = word[best->second];
        const std::string second = word[best->second + 1];
        MergedPieces next;
        for (std::size_t index = 0; index < word.size();) {
            if (word[index] == first && index + 1 < word.size() && word[index + 1] == second) {
                next.push_back(word[index] + word[index + 1]);
                index += 2;
            } else {
                next.push_back(word[index++]);
            }
        }
        word = std::move(next);
    }
    return word;
}

} // namespace

TEST(MergeLoop, MergesByRankEveryOccurrencePerPass)
{
    const struct {
        std::vector<MergedPieces> merges;
        const char* token;
        MergedPieces expected;
    } cases[] = {
        {{{"l", "o"}, {"lo", "w"}}, "lower", {"low", "e", "r"}},
        {{{"lo", "w"}, {"l", "o"}}, "lower", {"low", "e", "r"}},
        {{{"lo", "w"}}, "lower", {"l", "o", "w", "e", "r"}},
        {{{"a", "a"}}, "aaa", {"aa", "a"}},
        {{{"a", "a"}}, "aaaa", {"aa", "aa"}},
        {{{"a", "a"}, {"aa", "aa"}}, "aaaa", {"aaaa"}},
        {{{"x", "y"}}, "a", {"a"}},
        {{}, "", {}},
        // A pass finishes the pair it picked before a better pair it made counts.
        {{{"ab", "a"}, {"a", "b"}}, "abab", {"ab", "ab"}},
        // The word starts as code points, which compare exactly: a combining
        // mark is a piece of its own, and the composed and the decomposed
        // letter are different pieces.
        {{{"\u00E9", "t"}}, "e\u0301t\u00E9t", {"e", "\u0301", "t", "\u00E9t"}},
        {{{"e", "\u0301"}, {"e\u0301", "t"}}, "e\u0301t\u00E9t", {"e\u0301t", "\u00E9", "t"}},
        {{{"\u2581", "\u0301"}}, "a\u2581\u0301b", {"a", "\u2581\u0301", "b"}},
        // A malformed sequence is one code point of its own.
        {{{"\xE3\x81", "x"}}, "\xE3\x81x\xFF", {"\xE3\x81x", "\xFF"}},
        // Entries that are no pair, or hold an empty piece, never merge.
        {{{"a"}, {"a", ""}, {"a", "b", "c"}}, "abc", {"ab", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merged(c.token, MergeRanks(c.merges)), c.expected) << c.token;
}

TEST(MergeLoop, AgreesWithThePlainLoopOnRandomMergeLists)
{
    const std::vector<std::string> alphabet = {"a", "b", "c", "\u00E9", "e\u0301", "\u2581"};
    std::mt19937 random(31);
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    auto piece = [&](std::size_t maxCharacters) {
        std::string text;
        for (std::size_t count = 1 + pick(maxCharacters); count > 0; --count)
            text += alphabet[pick(alphabet.size())];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<MergedPieces> merges;
        for (std::size_t entry = pick(40); entry > 0; --entry) {
            switch (pick(10)) {
            case 0: merges.push_back({piece(2)}); break;                     // no pair
            case 1: merges.push_back({piece(2), ""}); break;                 // an empty piece
            case 2: merges.push_back({piece(2), piece(2), piece(2)}); break; // a third piece
            case 3: merges.push_back(merges.empty() ? MergedPieces{} : merges[pick(merges.size())]); break; // again
            default: merges.push_back({piece(3), piece(3)}); break;
            }
        }
        const MergeRanks ranks(merges);
        const std::string token = piece(24);
        ASSERT_EQ(merged(token, ranks), mergedPlainly(token, ranks)) << "round " << round << ": " << token;
    }
}
