// The matcher of our own for the well-known word patterns against the general
// regular-expression engine: on every text it must cut where the engine cuts.
#include "Tokenizers/Splitting/WordPatternMatcher.h"

#include "Tokenizers/GoldenCases.h"
#include "Tokenizers/PreTokenizers/ByteLevelPreTokenizer.h"
#include "Tokenizers/PublishedTokenizers.h"
#include "Tokenizers/Splitting/StringSplitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

using namespace Tokenizers;
using namespace std::string_literals;

namespace {

const std::string_view threeDigitPattern =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";
const std::string_view oneDigitPattern =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

struct KnownPattern {
    std::string name;
    Platform::Regex regex;
    WordPatternMatcher matcher;
};

const std::vector<KnownPattern>& knownPatterns()
{
    static const std::vector<KnownPattern> patterns = [] {
        std::vector<KnownPattern> known;
        for (const auto& [name, pattern] :
             {std::pair{"space-prefixed", ByteLevelPreTokenizer::RE}, std::pair{"three digits", threeDigitPattern},
              std::pair{"one digit", oneDigitPattern}})
            known.push_back({name, Platform::Regex(pattern), WordPatternMatcher::forPattern(pattern).value()});
        return known;
    }();
    return patterns;
}

std::string escaped(std::string_view text)
{
    std::ostringstream out;
    for (char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F)
            out << byte;
        else
            out << "\\x" << std::hex << static_cast<int>(value) << std::dec;
    }
    return out.str();
}

// The pieces from the first that differs on, a few of them.
std::string piecesFrom(std::string_view text, const std::vector<Platform::TextRange>& ranges, std::size_t first)
{
    std::string listed;
    for (std::size_t index = first; index < ranges.size() && index < first + 6; ++index)
        listed += "[" + escaped(text.substr(ranges[index].begin, ranges[index].end - ranges[index].begin)) + "]";
    return listed;
}

// The ranges with the matcher's help must be the general engine's, and the
// matcher must decide every match it is asked for unless `mayLeaveSome`.
// Each call of the matcher is checked on its own too, at every start the
// engine's ranges give.
::testing::AssertionResult cutsAsTheEngine(const KnownPattern& pattern, std::string_view text,
                                           bool mayLeaveSome = false)
{
    const std::vector<Platform::TextRange> general = ranges(text, pattern.regex);
    const std::vector<Platform::TextRange> helped = ranges(text, pattern.regex, &pattern.matcher);
    if (helped != general) {
        const std::size_t first =
            static_cast<std::size_t>(std::ranges::mismatch(general, helped).in1 - general.begin());
        return ::testing::AssertionFailure()
               << pattern.name << " on \"" << escaped(text.substr(0, 200)) << "\", from piece " << first
               << "\n  engine:  " << piecesFrom(text, general, first)
               << "\n  matcher: " << piecesFrom(text, helped, first);
    }
    for (const Platform::TextRange& range : general) {
        const std::optional<std::size_t> end = pattern.matcher.matchEnd(text, range.begin);
        if (end ? *end != range.end : !mayLeaveSome)
            return ::testing::AssertionFailure()
                   << pattern.name << ": the match of \"" << escaped(text.substr(range.begin, range.end - range.begin))
                   << "\" before \"" << escaped(text.substr(range.end, 8)) << "\", the matcher says it ends "
                   << (end ? "at " + escaped(text.substr(range.begin, *end - range.begin)) : "undecided");
    }
    return ::testing::AssertionSuccess();
}

void appendCodePoint(std::string& text, char32_t codePoint)
{
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Every "input" text of the stages' golden cases.
std::vector<std::string> goldenInputs()
{
    std::vector<std::string> inputs;
    for (const std::string family : {"Normalizers", "PreTokenizers", "Decoders"})
        for (const TestSupport::GoldenGroup& golden : TestSupport::goldenGroups(family))
            for (const Hub::Config& example : golden.group.member("cases").array(Hub::Config::Array{}))
                if (const std::optional<std::string> input = example.member("input").string())
                    inputs.push_back(*input);
    return inputs;
}

} // namespace

TEST(WordPatternMatcher, KnowsTheWellKnownPatternsAndNoOther)
{
    EXPECT_EQ(knownPatterns().size(), 3u);
    for (
        const std::string_view other : {
            R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S))",
            R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,2}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)",
            R"(\S+)",
            "",
        })
        EXPECT_FALSE(WordPatternMatcher::forPattern(other)) << other;

    // The split patterns of the published files are the ones it knows.
    for (const std::string name : {"llama3", "qwen3"}) {
        const std::filesystem::path file = QelTools::tokenizerFilesFolder() / name / "tokenizer.json";
        if (!std::filesystem::exists(file)) {
            std::cout << "The " << name << " tokenizer file is absent: skipped\n";
            continue;
        }
        const Hub::Config split =
            Hub::YYJSONParser::parseToConfig(Platform::readFile(file)).member("preTokenizer").member("pretokenizers");
        const std::optional<std::string> pattern =
            split.array().value().at(0).member("pattern").member("Regex").string();
        ASSERT_TRUE(pattern) << name;
        EXPECT_TRUE(WordPatternMatcher::forPattern(*pattern)) << name;
    }
}

TEST(WordPatternMatcher, CutsTheTestTextsAsTheGeneralEngine)
{
    std::vector<std::string> texts = {
        TestSupport::mixedScripts,
        // Contractions in every letter case, and apostrophes that start none.
        "I'm, you're, we've, he'll, she'd, it's, 'T'S 'Re 'vE 'LL 'D ' '' 'x 'ss",
        "don't'",
        "'",
        "'r",
        "'l",
        "'lL'",
        "rock 'n' roll",
        // White space runs before words, symbols, numbers, line breaks and the end.
        "a  b   c\t\td \u00A0e\u3000\u3000f  ",
        " \n \r\n\t\n x",
        "a\r\n\r\n",
        "\n\n\n",
        "  !!  ?? \n",
        "x \u2028y\u2029 z\u0085\u000B\u000C",
        "   ",
        " ",
        "\t",
        "a \u0301b  \u0301c",
        // Numbers of every kind, in runs of every length.
        "1 12 123 1234 12345 123456 1234567",
        "\u0661\u0662\u0663\u0664 \u2167\u2168 \u00BD\u00BE x\u00B2 \u2460",
        "a1b22c333 4d",
        " 1,024.50 -7",
        "12a",
        "a12",
        // Symbols before letters, marks after them, letters of other scripts.
        "(hello) [world] {x} <y> \"z\" #tag @user $5 %d ^_^",
        "e\u0301t\u00E9 cafe\u0301 \u0301\u0301x",
        "\u0915\u093F\u0924\u093E\u092C \u0E44\u0E17\u0E22 \uD55C\uAD6D\uC5B4 \u4E2D\u6587 \u65E5\u672C\u8A9E",
        "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F44D\U0001F3FD 1\uFE0F\u20E3 \u21A9\uFE0E x\U0001F600y",
        "nul\0byte \x01\x7F"s,
        "\uFEFFbom \uFFFD\uFFFF \U0010FFFF",
    };
    for (std::string& input : goldenInputs())
        texts.push_back(std::move(input));
    for (const KnownPattern& pattern : knownPatterns())
        for (const std::string& text : texts)
            EXPECT_TRUE(cutsAsTheEngine(pattern, text));
}

TEST(WordPatternMatcher, LeavesWhatItCannotDecideToTheGeneralEngine)
{
    // Ignoring case, U+017F folds to "s"; other letters after an apostrophe
    // fold to longer texts or to none of the contractions. Malformed bytes are
    // the engine's to read.
    const std::vector<std::string> texts = {
        "it'\u017F",
        "'\u017Fx",
        "'\u00DF",
        "'\u1E9E",
        "'\u212A",
        "'\uFB06",
        "'\u0130",
        "'r\u00C9",
        "'l\u0141",
        "'\u00E9t\u00E9",
        "a\xFF"
        "b",
        "\xC3",
        "x \xE2\x82",
        "\xF0\x9F\x98 y",
        "'\xE9",
        "12\x80"
        "3",
        "\xED\xA0\x80",
    };
    for (const KnownPattern& pattern : knownPatterns())
        for (const std::string& text : texts)
            EXPECT_TRUE(cutsAsTheEngine(pattern, text, true));
}

TEST(WordPatternMatcher, CutsRandomUnicodeAsTheGeneralEngine)
{
    // Pieces of text the patterns tell apart, mixed at random.
    const std::vector<std::vector<char32_t>> kinds = {
        {U'a', U'Z', U'q', U'\u00E9', U'\u0416', U'\u05D0', U'\u4E2D', U'\u3042', U'\uAC00', U'\u01C5', U'\u02B0'},
        {U'0', U'7', U'\u0663', U'\u0966', U'\u00B2', U'\u00BD', U'\u2167', U'\U0001D7D8'},
        {U' ', U' ', U' ', U'\t', U'\n', U'\r', U'\u00A0', U'\u3000', U'\u2028', U'\u0085', U'\u000B'},
        {U'\'', U'\'', U's', U't', U'r', U'e', U'v', U'l', U'm', U'd', U'S', U'L'},
        {U'.', U',', U'!', U'-', U'(', U'"', U'\u2014', U'\u00BF', U'$', U'\u20AC', U'\u00A9'},
        {U'\u0301', U'\u0308', U'\u093F', U'\u200D', U'\uFE0F', U'\u20E3', U'\U0001F3FD'},
        {U'\U0001F600', U'\U0001F468', U'\U0001F44D', U'\u2764', U'\U0001F1E9'},
    };
    std::mt19937 random(58);
    std::uniform_int_distribution<std::size_t> pickKind(0, kinds.size());
    std::uniform_int_distribution<char32_t> anyCodePoint(1, 0x10FFFF);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 600; ++round) {
        std::string text;
        for (int count = length(random); count > 0; --count) {
            const std::size_t kind = pickKind(random);
            char32_t codePoint = 0;
            if (kind == kinds.size()) {
                do
                    codePoint = anyCodePoint(random);
                while (codePoint >= 0xD800 && codePoint <= 0xDFFF);
            } else {
                const std::vector<char32_t>& choices = kinds[kind];
                codePoint = choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
            }
            appendCodePoint(text, codePoint);
        }
        for (const KnownPattern& pattern : knownPatterns())
            ASSERT_TRUE(cutsAsTheEngine(pattern, text, text.find('\'') != std::string::npos));
    }
}

TEST(WordPatternMatcher, TellsEveryCodePointApartAsTheGeneralEngine)
{
    // Each code point after a space, between letters, doubled and before a
    // number, so that its class decides every cut around it. The engine goes
    // through each block of text in one pass here: with no look-behind or
    // anchor in these patterns, each match is the one a search from the end
    // of the one before finds.
    std::string text;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint == '\'')
            continue;
        text += " ";
        appendCodePoint(text, codePoint);
        text += "a";
        appendCodePoint(text, codePoint);
        appendCodePoint(text, codePoint);
        text += "1";
        if (text.size() < (1 << 12) && codePoint < 0x10FFFF)
            continue;
        for (const KnownPattern& pattern : knownPatterns()) {
            std::vector<Platform::TextRange> general;
            for (const Platform::RegexMatch& match : pattern.regex.matches(text))
                general.push_back({match.range().begin, match.range().end});
            ASSERT_EQ(ranges(text, pattern.regex, &pattern.matcher), general)
                << pattern.name << " near U+" << std::hex << static_cast<std::uint32_t>(codePoint);
        }
        text.clear();
    }
}
