#pragma once

// Plain-text search in UTF-8 text, code point by code point: case-sensitive,
// and a precomposed "é" is not "e" followed by a combining accent. A match may
// end before a combining mark: in "a \u0301b" the space is found.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Byte offsets into the searched text.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// Every place where a pattern's bytes occur in a text, overlapping places
// included, left to right, in time linear in the text whatever the two hold.
// Comparing a long pattern whole at each place costs the text's length times
// the pattern's, for a pattern of many "a" and a "b" in a text of "a"; long
// patterns are found by the two-way algorithm, which reads each byte of the
// text a bounded number of times. An empty pattern occurs nowhere. Both texts
// must outlive the search.
class PatternOccurrences {
public:
    PatternOccurrences(std::string_view text, std::string_view pattern);

    // Where the next occurrence starts; `none` once there are no more. A
    // plain offset rather than an optional: searches that find a match every
    // few bytes call this in their innermost loop, where an optional went
    // through memory at each call.
    static constexpr std::size_t none = std::string_view::npos;
    std::size_t next()
    {
        if (pattern_.size() > shortPattern)
            return nextOfLongPattern();
        if (pattern_.empty())
            return none;
        const std::size_t found = text_.find(pattern_, at_);
        at_ = found == none ? text_.size() + 1 : found + 1;
        return found;
    }
    // Occurrences that start before `offset` are passed over.
    void skipTo(std::size_t offset)
    {
        if (offset > at_) {
            at_ = offset;
            remembered_ = 0;
        }
    }

private:
    // Patterns up to this length are compared whole at each place where
    // their first byte is, which costs at most that many comparisons a byte of
    // the text, and on the few bytes of a word or a separator less than the
    // two-way algorithm's bookkeeping.
    static constexpr std::size_t shortPattern = 32;

    std::size_t nextOfLongPattern();

    std::string_view text_;
    std::string_view pattern_;
    // The pattern cut where each side's period is the whole pattern's
    // (its critical factorization): the left part ends at `leftEnd`. The
    // right part is compared first, left to right, then the left part, right
    // to left, so that a mismatch shifts the pattern by what it has matched.
    std::size_t leftEnd_ = 0;
    std::size_t period_ = 0;
    // Whether the pattern repeats with `period_`; only then is what an
    // occurrence matched of its successor remembered.
    bool periodic_ = false;
    // The place looked at next, and how much of the pattern's start is known
    // to match there.
    std::size_t at_ = 0;
    std::size_t remembered_ = 0;
};

// Every non-overlapping occurrence of `pattern`, left to right. An empty
// pattern occurs nowhere.
std::vector<TextRange> occurrences(std::string_view text, std::string_view pattern);

// The text with every occurrence of `pattern` replaced by `replacement`.
std::string replacingOccurrences(std::string_view text, std::string_view pattern, std::string_view replacement);

} // namespace Platform
