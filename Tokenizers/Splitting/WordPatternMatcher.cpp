#include "Tokenizers/Splitting/WordPatternMatcher.h"

#include "Platform/Text/CharacterProperties.h"
#include "Platform/Text/UnicodeScalars.h"

#include <array>
#include <cstdint>

namespace Tokenizers {
namespace {

constexpr std::string_view spacePrefixedPattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";
constexpr std::string_view anyPrefixedThreeDigitPattern =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";
constexpr std::string_view anyPrefixedOneDigitPattern =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

// What the patterns tell code points apart by: \p{L}, \p{N}, \s and the
// rest. A malformed sequence and the end of the text stop every run.
enum class Kind : std::uint8_t { letter, number, space, other, malformed, end };

constexpr std::array<Kind, 128> asciiKinds = [] {
    std::array<Kind, 128> kinds{};
    for (std::size_t byte = 0; byte < kinds.size(); ++byte)
        kinds[byte] = Kind::other;
    for (char byte = 'a'; byte <= 'z'; ++byte)
        kinds[static_cast<std::size_t>(byte)] = kinds[static_cast<std::size_t>(byte - 'a' + 'A')] = Kind::letter;
    for (char byte = '0'; byte <= '9'; ++byte)
        kinds[static_cast<std::size_t>(byte)] = Kind::number;
    for (char byte : {'\t', '\n', '\v', '\f', '\r', ' '})
        kinds[static_cast<std::size_t>(byte)] = Kind::space;
    return kinds;
}();

Kind kindOf(char32_t codePoint)
{
    if (Platform::isLetter(codePoint))
        return Kind::letter;
    if (Platform::isNumber(codePoint))
        return Kind::number;
    return Platform::isWhiteSpace(codePoint) ? Kind::space : Kind::other;
}

struct CodePoint {
    Kind kind;
    char32_t value;
    std::size_t end;
};

CodePoint codePointAt(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return {Kind::end, 0, offset};
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80)
        return {asciiKinds[byte], byte, offset + 1};
    const std::optional<Platform::CodePointAt> decoded = Platform::codePointAt(text, offset);
    if (!decoded)
        return {Kind::malformed, 0, offset};
    return {kindOf(decoded->codePoint), decoded->codePoint, decoded->end};
}

bool isLineBreak(char32_t codePoint)
{
    return codePoint == '\r' || codePoint == '\n';
}

// The end of the run of code points of `kind` from `offset`, at most `limit`
// of them (0: no limit); none when a malformed sequence is where it may end.
std::optional<std::size_t> runEnd(std::string_view text, std::size_t offset, Kind kind, std::size_t limit = 0)
{
    for (std::size_t count = 0; limit == 0 || count < limit; ++count) {
        const CodePoint next = codePointAt(text, offset);
        if (next.kind == Kind::malformed)
            return std::nullopt;
        if (next.kind != kind)
            break;
        offset = next.end;
    }
    return offset;
}

// A run of white space from `begin`: with `lineBreaksFirst`, \s*[\r\n]+, which
// ends after the run's last line break; then \s+(?!\S), which leaves the
// run's last code point to the word after it; then \s+.
std::optional<std::size_t> spaceRunEnd(std::string_view text, std::size_t begin, bool lineBreaksFirst)
{
    std::size_t lastStart = begin;
    std::size_t end = begin;
    std::optional<std::size_t> afterLineBreak;
    for (;;) {
        const CodePoint next = codePointAt(text, end);
        if (next.kind == Kind::malformed)
            return std::nullopt;
        if (next.kind != Kind::space)
            break;
        if (isLineBreak(next.value))
            afterLineBreak = next.end;
        lastStart = end;
        end = next.end;
    }
    if (lineBreaksFirst && afterLineBreak)
        return afterLineBreak;
    if (end == text.size() || lastStart == begin)
        return end;
    return lastStart;
}

char lowered(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The length of the contraction ('s, 't, 're, 've, 'm, 'll, 'd) that starts
// with the apostrophe at `begin`, 0 when there is none.
std::size_t contractionLength(std::string_view text, std::size_t begin, bool ignoringCase)
{
    const std::string_view letters = text.substr(begin + 1, 2);
    const auto letter = [&](std::size_t index) { return ignoringCase ? lowered(letters[index]) : letters[index]; };
    if (letters.empty())
        return 0;
    const char first = letter(0);
    if (first == 's' || first == 't' || first == 'm' || first == 'd')
        return 2;
    if (letters.size() < 2)
        return 0;
    const char second = letter(1);
    return (first == 'r' && second == 'e') || (first == 'v' && second == 'e') || (first == 'l' && second == 'l') ? 3
                                                                                                                 : 0;
}

// Ignoring case, a non-ASCII letter after the apostrophe may fold to one of
// the contractions' letters (U+017F folds to "s"), which the general engine
// knows best.
bool contractionNeedsCaseFolding(std::string_view text, std::size_t begin)
{
    const std::string_view letters = text.substr(begin + 1, 2);
    if (letters.empty())
        return false;
    if (static_cast<unsigned char>(letters[0]) >= 0x80)
        return true;
    const char first = lowered(letters[0]);
    return letters.size() == 2 && static_cast<unsigned char>(letters[1]) >= 0x80 &&
           (first == 'r' || first == 'v' || first == 'l');
}

} // namespace

std::optional<WordPatternMatcher> WordPatternMatcher::forPattern(std::string_view pattern)
{
    if (pattern == spacePrefixedPattern)
        return WordPatternMatcher(Family::spacePrefixed, 0);
    if (pattern == anyPrefixedThreeDigitPattern)
        return WordPatternMatcher(Family::anyPrefixed, 3);
    if (pattern == anyPrefixedOneDigitPattern)
        return WordPatternMatcher(Family::anyPrefixed, 1);
    return std::nullopt;
}

std::optional<std::size_t> WordPatternMatcher::matchEnd(std::string_view text, std::size_t begin) const
{
    return family_ == Family::spacePrefixed ? spacePrefixedEnd(text, begin) : anyPrefixedEnd(text, begin);
}

std::optional<std::size_t> WordPatternMatcher::spacePrefixedEnd(std::string_view text, std::size_t begin) const
{
    const CodePoint first = codePointAt(text, begin);
    if (first.kind == Kind::malformed)
        return std::nullopt;
    if (first.value == '\'')
        if (const std::size_t length = contractionLength(text, begin, false))
            return begin + length;
    // One space joins the letters, numbers or other symbols after it.
    CodePoint word = first;
    if (first.value == ' ') {
        const CodePoint second = codePointAt(text, first.end);
        if (second.kind == Kind::malformed)
            return std::nullopt;
        if (second.kind != Kind::space && second.kind != Kind::end)
            word = second;
    }
    if (word.kind != Kind::space)
        return runEnd(text, word.end, word.kind);
    return spaceRunEnd(text, begin, false);
}

std::optional<std::size_t> WordPatternMatcher::anyPrefixedEnd(std::string_view text, std::size_t begin) const
{
    const CodePoint first = codePointAt(text, begin);
    if (first.kind == Kind::malformed)
        return std::nullopt;
    if (first.value == '\'') {
        if (contractionNeedsCaseFolding(text, begin))
            return std::nullopt;
        if (const std::size_t length = contractionLength(text, begin, true))
            return begin + length;
    }
    if (first.kind == Kind::letter)
        return runEnd(text, first.end, Kind::letter);
    if (first.kind == Kind::number)
        return runEnd(text, begin, Kind::number, digitsPerNumber_);
    // Any one code point but a line break joins the letters after it; one
    // space joins the other symbols after it, which take the line breaks
    // that follow them.
    CodePoint symbols = first;
    if (!isLineBreak(first.value)) {
        const CodePoint second = codePointAt(text, first.end);
        if (second.kind == Kind::malformed)
            return std::nullopt;
        if (second.kind == Kind::letter)
            return runEnd(text, second.end, Kind::letter);
        if (first.value == ' ' && second.kind == Kind::other)
            symbols = second;
    }
    if (symbols.kind == Kind::other) {
        std::optional<std::size_t> end = runEnd(text, symbols.end, Kind::other);
        while (end && *end < text.size() && isLineBreak(static_cast<unsigned char>(text[*end])))
            ++*end;
        return end;
    }
    return spaceRunEnd(text, begin, true);
}

} // namespace Tokenizers
