#include "Platform/Text/CharacterSearch.h"
#include "Support/RepeatedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Platform::TextRange;
using TestSupport::repeated;

namespace {

std::vector<TextRange> allMatches(std::string_view text, std::string_view pattern)
{
    std::vector<TextRange> found;
    Platform::CharacterSearch search(text, pattern);
    while (const auto match = search.next())
        found.push_back(*match);
    return found;
}

} // namespace

// Composed texts are searched by their bytes, others character by character:
// the cases cover both, and the ranges are those of the text as written.
TEST(CharacterSearch, MatchesWholeCharactersCanonically)
{
    const struct {
        const char* text;
        const char* pattern;
        std::vector<TextRange> expected;
    } cases[] = {
        {"aaaa", "aa", {{0, 2}, {2, 4}}},
        {"abc", "", {}},
        {"", "a", {}},
        {"caf\u00E9", "e\u0301", {{3, 5}}},
        {"cafe\u0301 caf\u00E9", "\u00E9", {{3, 6}, {10, 12}}},
        {"cafe\u0301 caf\u00E9", "e", {}},
        // A match neither starts nor ends inside a character.
        {"x\u0301", "x", {}},
        {"\u0301x\u0301", "\u0301", {{0, 2}}},
        {"a\r\nb", "\n", {}},
        {"a\r\nb", "\r\n", {{1, 3}}},
        {"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7", "\U0001F1F8\U0001F1EC", {}},
        {"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7", "\U0001F1EC\U0001F1E7", {{8, 16}}},
        {"a\U0001F44D\U0001F3FDb\U0001F44D", "\U0001F44D", {{10, 14}}},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468", {}},
        // Hangul jamo and the syllable they make; the Kelvin sign is a K.
        {"\u1112\u1161\u11AB!", "\uD55C", {{0, 9}}},
        {"5\u212A", "K", {{1, 4}}},
        // Characters that composing changes together with a neighbour it
        // does not combine with: a vowel jamo after a decomposed "é", marks
        // out of order after a line feed. A final jamo after a syllable does
        // combine, and the syllable alone is no whole character there.
        {"e\u0301\u1161", "\u1161", {{3, 6}}},
        {"e\u0301\u1161", "\u00E9", {{0, 3}}},
        {"e\u0301\u1161\u0301\u0316\u1161\u0301\u0316", "\u1161\u0316\u0301", {{3, 10}, {10, 17}}},
        {"\n\u0301\u0316", "\n", {{0, 1}}},
        {"\uAC00\u11A8\u1161", "\uAC01", {{0, 6}}},
        {"\uAC00\u11A8\u1161", "\uAC00", {}},
        {"\uAC00\u11A8\u1161", "\u1161", {{6, 9}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allMatches(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(CharacterSearch, PrefixesAndSuffixesAreWholeCharacters)
{
    const struct {
        const char* text;
        const char* part;
        bool starts;
        bool ends;
    } cases[] = {
        {"abc", "", true, true},
        {"caf\u00E9", "cafe\u0301", true, true},
        {"e\u0301x\u0301", "\u00E9", true, false},
        {"e\u0301x\u0301", "x\u0301", false, true},
        {"x\u0301", "x", false, false},
        {"a\r\n", "a\r", false, false},
        {"a\r\n", "a", true, false},
        {"\r\n", "\n", false, false},
        {"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7", "\U0001F1F8\U0001F1EC\U0001F1E7", false, false},
        {"ab", "abc", false, false},
        {"e\u0301\u1161", "\u00E9", true, false},
        {"e\u0301\u1161", "\u1161", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::startsWithCharacters(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(Platform::endsWithCharacters(c.text, c.part), c.ends) << c.text << " / " << c.part;
    }
}

// Runs whose characters depend on what comes before them are read once, not
// once per candidate: with a run of 40,000 each search ends at once, where
// asking about each place on its own took minutes.
TEST(CharacterSearch, LongRunsOfJoiningCharactersAreReadOnce)
{
    const std::string flag = "\U0001F1E6", jamo = "\u1100", man = "\U0001F468";
    const std::size_t run = 40000;
    // A lone regional indicator is only the last of an odd run; each pair of
    // them is one flag.
    const std::string flags = repeated(flag, run + 1);
    EXPECT_EQ(allMatches(flags, flag), (std::vector<TextRange>{{4 * run, 4 * run + 4}}));
    EXPECT_EQ(allMatches(flags, flag + flag).size(), run / 2);
    EXPECT_TRUE(allMatches(flags.substr(4), flag).empty());
    // Leading jamo join into one character, as do emoji joined by U+200D.
    const std::string jamoRun = repeated(jamo, run) + " " + jamo;
    EXPECT_EQ(allMatches(jamoRun, jamo), (std::vector<TextRange>{{3 * run + 1, 3 * run + 4}}));
    const std::string family = repeated(man + "\u200D", run) + " " + man;
    EXPECT_EQ(allMatches(family, man), (std::vector<TextRange>{{7 * run + 1, 7 * run + 5}}));
    // A decomposed accent in front makes the text searched in its composed form.
    EXPECT_EQ(allMatches("e\u0301" + flags, flag), (std::vector<TextRange>{{4 * run + 3, 4 * run + 7}}));
    const struct {
        const std::string& text;
        const std::string& piece;
    } runs[] = {{flags, flag}, {jamoRun, jamo}, {family, man}};
    for (const auto& [text, piece] : runs) {
        EXPECT_FALSE(Platform::startsWithCharacters(text, piece)) << piece;
        EXPECT_TRUE(Platform::endsWithCharacters(text, piece)) << piece;
    }
    EXPECT_FALSE(Platform::endsWithCharacters(flags, flag + flag));
}

// Every "é" here is written "e", U+0301, U+0316 and composes to "é" U+0316,
// so that each place where the pattern occurs ends inside a character: each
// candidate was compared whole and its end looked up back from the previous
// one's, which took minutes.
TEST(CharacterSearch, OverlappingCandidatesThatAreNotWholeCharactersAreReadOnce)
{
    const std::string text = repeated("e\u0301\u0316", 100000);
    const std::string pattern = repeated("\u00E9\u0316", 50000) + "\u00E9";
    EXPECT_TRUE(allMatches(text, pattern).empty());
    EXPECT_EQ(allMatches(text, pattern + "\u0316"), (std::vector<TextRange>{{0, 250005}}));
}
