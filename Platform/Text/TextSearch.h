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

// Every non-overlapping occurrence of `pattern`, left to right. An empty
// pattern occurs nowhere.
std::vector<TextRange> occurrences(std::string_view text, std::string_view pattern);

// The text with every occurrence of `pattern` replaced by `replacement`.
std::string replacingOccurrences(std::string_view text, std::string_view pattern, std::string_view replacement);

} // namespace Platform
