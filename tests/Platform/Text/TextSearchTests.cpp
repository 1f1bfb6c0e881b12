#include "Platform/Text/TextSearch.h"

#include <gtest/gtest.h>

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
