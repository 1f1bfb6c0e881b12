#pragma once

// A matcher of our own for the word patterns that byte-level tokenizer files
// use most: the one that keeps letters, numbers and other symbols apart, each
// with one leading space, and the newer one that also takes any one
// non-letter before a word and cuts numbers into runs of at most three
// digits, or into single digits. It finds the match that starts at an offset
// exactly as the general regular-expression engine finds it with the same
// pattern, several times faster, and leaves the rare cases it does not
// decide (a malformed sequence, a non-ASCII letter after an apostrophe where
// the pattern ignores case) to that engine.

#include <cstddef>
#include <optional>
#include <string_view>

namespace Tokenizers {

class WordPatternMatcher {
public:
    // The matcher for the pattern, none when the pattern is not one of them.
    static std::optional<WordPatternMatcher> forPattern(std::string_view pattern);

    // Where the match that starts at `begin` ends. Each of these patterns
    // matches at every code point, so the match found from `begin` starts
    // there and is never empty. `begin` is a code point boundary before the
    // end of `text`, and the search sees nothing before it, as a search of
    // text[begin...] would. None where the general engine must decide.
    std::optional<std::size_t> matchEnd(std::string_view text, std::size_t begin) const;

private:
    enum class Family {
        // 's|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+
        spacePrefixed,
        // (?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,n}
        // | ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+
        anyPrefixed,
    };

    WordPatternMatcher(Family family, std::size_t digitsPerNumber) : family_(family), digitsPerNumber_(digitsPerNumber)
    {
    }

    std::optional<std::size_t> spacePrefixedEnd(std::string_view text, std::size_t begin) const;
    std::optional<std::size_t> anyPrefixedEnd(std::string_view text, std::size_t begin) const;

    Family family_;
    // The most code points of one number match; 0: no limit.
    std::size_t digitsPerNumber_;
};

} // namespace Tokenizers
