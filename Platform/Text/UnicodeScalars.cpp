#include "Platform/Text/UnicodeScalars.h"

#include <unicode/utf8.h>

namespace Platform {

void forEachCodePoint(std::string_view text,
                      const std::function<void(std::optional<char32_t> codePoint, std::string_view bytes)>& visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        const int32_t begin = offset;
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        const std::string_view encoded =
            text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(offset - begin));
        visit(c < 0 ? std::nullopt : std::optional<char32_t>(static_cast<char32_t>(c)), encoded);
    }
}

std::size_t nextCodePointBoundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    auto index = static_cast<int32_t>(offset);
    U8_FWD_1(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()));
    return static_cast<std::size_t>(index);
}

std::vector<std::string_view> codePointTexts(std::string_view text)
{
    std::vector<std::string_view> codePoints;
    codePoints.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t next = nextCodePointBoundary(text, offset);
        codePoints.push_back(text.substr(offset, next - offset));
        offset = next;
    }
    return codePoints;
}

std::optional<CodePointAt> codePointAt(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return std::nullopt;
    auto index = static_cast<int32_t>(offset);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    if (c < 0)
        return std::nullopt;
    return CodePointAt{static_cast<char32_t>(c), static_cast<std::size_t>(index)};
}

std::optional<char32_t> firstCodePoint(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), c);
    return c < 0 ? std::nullopt : std::optional<char32_t>(static_cast<char32_t>(c));
}

std::u32string unicodeScalars(std::string_view text)
{
    std::u32string scalars;
    forEachCodePoint(text, [&](std::optional<char32_t> codePoint, std::string_view) {
        scalars.push_back(codePoint.value_or(U'\uFFFD'));
    });
    return scalars;
}

std::string validUTF8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    forEachCodePoint(bytes, [&](std::optional<char32_t> codePoint, std::string_view encoded) {
        text.append(codePoint ? encoded : "\uFFFD");
    });
    return text;
}

} // namespace Platform
