#include "Platform/Text/TextSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using Platform::TextRange;

TEST(TextSearch, MatchesCodePointsExactly)
{
    const struct {
        const char* text;
        const char* pattern;
        std::vector<TextRange> expected;
    } cases[] = {
        {"a-b-c", "-", {{1, 2}, {3, 4}}},
        {"aaaa", "aa", {{0, 2}, {2, 4}}},
        {"abc", "", {}},
        {"", "a", {}},
        {"ABC", "b", {}}, // case matters
        // A space or a letter before a combining mark is found on its own.
        {"a \u0301b", " ", {{1, 2}}},
        {"cafe\u0301", "e", {{3, 4}}},
        // Composed and decomposed forms are different text.
        {"caf\u00E9!", "e\u0301", {}},
        {"cafe\u0301!", "\u00E9", {}},
        {"\u00E9e\u0301\u00E9", "\u00E9", {{0, 2}, {5, 7}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::occurrences(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(TextSearch, ReplacesEveryOccurrence)
{
    EXPECT_EQ(Platform::replacingOccurrences("a b  c", " ", "\u2581"), "a\u2581b\u2581\u2581c");
    EXPECT_EQ(Platform::replacingOccurrences("a \u0301b", " ", "\u2581"), "a\u2581\u0301b");
    EXPECT_EQ(Platform::replacingOccurrences("cafe\u0301 caf\u00E9", "\u00E9", "e"), "cafe\u0301 cafe");
    EXPECT_EQ(Platform::replacingOccurrences("abc", "", "x"), "abc");
}

namespace {

std::vector<std::size_t> everyStart(std::string_view text, std::string_view pattern)
{
    std::vector<std::size_t> starts;
    Platform::PatternOccurrences search(text, pattern);
    for (std::size_t start = search.next(); start != Platform::PatternOccurrences::none; start = search.next())
        starts.push_back(start);
    return starts;
}

} // namespace

// Short patterns are compared at each place of their first byte; the long
// ones cover both ways the two-way search shifts: by a period it remembers
// for patterns that repeat, and by the longer part of the pattern otherwise.
TEST(TextSearch, FindsEveryPlaceAPatternOccursOverlappingOnesIncluded)
{
    const struct {
        const char* text;
        const char* pattern;
        std::vector<std::size_t> expected;
    } cases[] = {
        {"abababab", "abab", {0, 2, 4}},
        {"aaaaa", "aa", {0, 1, 2, 3}},
        {"aabaabaab", "aabaab", {0, 3}},
        {"abcabdabcabc", "abcabc", {6}},
        {"xyzzyx", "zy", {3}},
        {"ba", "ab", {}},
        {"a", "ab", {}},
        {"\xFF\x01\xFF\x01", "\x01\xFF", {1}},
        {"abababababababababababababababababababab", "ababababababababababababababababab", {0, 2, 4, 6}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", {3}},
        {"xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         {4, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(everyStart(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;

    // Texts and patterns of two or three letters, short and long, where
    // patterns repeat and nearly match most; each start compared with one
    // found by looking at every place.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const auto draw = [&](std::size_t length, char letters) {
            std::string text(length, 'a');
            for (char& letter : text)
                letter = static_cast<char>('a' + random() % letters);
            return text;
        };
        const char letters = static_cast<char>(2 + round % 2);
        const bool longPattern = round % 4 == 0;
        const std::string text = draw(random() % (longPattern ? 160 : 40), letters);
        const std::string pattern = draw(longPattern ? 33 + random() % 40 : 1 + random() % 8, letters);
        std::vector<std::size_t> expected;
        for (std::size_t start = text.find(pattern); start != std::string::npos; start = text.find(pattern, start + 1))
            expected.push_back(start);
        ASSERT_EQ(everyStart(text, pattern), expected) << text << " / " << pattern;
    }
}

// A pattern that matches all but its last byte at every place of the text
// cost a comparison of the whole pattern at each: 25 s for these, searched
// in a template. Skipping ahead keeps every occurrence from that place on.
TEST(TextSearch, ReadsTheTextOnceHoweverMuchOfThePatternMatchesAtEachPlace)
{
    const std::string text(2'000'000, 'a');
    const std::string pattern = std::string(1'000'000, 'a') + "b";
    EXPECT_TRUE(Platform::occurrences(text, pattern).empty());
    EXPECT_EQ(Platform::occurrences(text + "b", pattern), (std::vector<TextRange>{{1'000'000, 2'000'001}}));
    const std::string half(1'000'000, 'a');
    Platform::PatternOccurrences search(text, half);
    search.skipTo(999'999);
    EXPECT_EQ(search.next(), 999'999u);
    EXPECT_EQ(search.next(), 1'000'000u);
    EXPECT_EQ(search.next(), Platform::PatternOccurrences::none);
}
