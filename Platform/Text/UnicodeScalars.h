#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Calls `visit` for each code point of UTF-8 text, in order, with the bytes
// that encode it; a malformed sequence (a character cut off, a stray byte)
// comes with no code point.
void forEachCodePoint(std::string_view text,
                      const std::function<void(std::optional<char32_t> codePoint, std::string_view bytes)>& visit);

// The offset where the code point that starts at `offset` ends: a malformed
// sequence (a character cut off, a stray byte) counts as one code point. The
// text's size when `offset` is at or past the end.
std::size_t nextCodePointBoundary(std::string_view text, std::size_t offset);
// The text's code points in order, each as a view of its bytes in `text`,
// cut as `nextCodePointBoundary` cuts them.
std::vector<std::string_view> codePointTexts(std::string_view text);

// Whether every byte is below 0x80, so that each byte is one character.
inline bool isASCII(std::string_view text)
{
    // Eight bytes at a time: any high bit in the word.
    std::size_t offset = 0;
    for (; offset + 8 <= text.size(); offset += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + offset, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; offset < text.size(); ++offset)
        if (static_cast<unsigned char>(text[offset]) >= 0x80)
            return false;
    return true;
}

// A code point of UTF-8 text and where the next one starts.
struct CodePointAt {
    char32_t codePoint = 0;
    std::size_t end = 0;
};
// The code point that starts at `offset`; none at or past the end and for a
// malformed sequence.
std::optional<CodePointAt> codePointAt(std::string_view text, std::size_t offset);

// The first code point of UTF-8 text; none when the text is empty or starts
// with a malformed sequence.
std::optional<char32_t> firstCodePoint(std::string_view text);

// The code points of UTF-8 text, in order; each malformed sequence counts as
// one U+FFFD.
std::u32string unicodeScalars(std::string_view text);

// The bytes as UTF-8 text: each malformed sequence becomes U+FFFD, everything
// else stays as it is.
std::string validUTF8(std::string_view bytes);

} // namespace Platform
