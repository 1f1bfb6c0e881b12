#include "Tokenizers/CharacterClasses.h"

#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"

#include <array>
#include <utility>

namespace Tokenizers {

bool isWhiteSpaceCharacter(std::string_view codePoint)
{
    const std::optional<char32_t> first = Platform::firstCodePoint(codePoint);
    return first && Platform::contains(Platform::CharacterSet::whitespacesAndNewlines, *first);
}

bool isChineseCharacter(char32_t c)
{
    constexpr std::array<std::pair<char32_t, char32_t>, 6> ideographs = {{
        {0x4E00, 0x9FFF},
        {0x3400, 0x4DBF},
        {0x20000, 0x2A6DF},
        {0x2A700, 0x2CEAF},
        {0xF900, 0xFAFF},
        {0x2F800, 0x2FA1F},
    }};
    for (const auto& [low, high] : ideographs)
        if (c >= low && c <= high)
            return true;
    return false;
}

std::string spacedChineseCharacters(std::string_view text)
{
    if (Platform::isASCII(text))
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t next = Platform::nextCodePointBoundary(text, offset);
        const std::string_view codePoint = text.substr(offset, next - offset);
        if (isChineseCharacter(Platform::firstCodePoint(codePoint).value_or(U'\uFFFD')))
            result.append(" ").append(codePoint).append(" ");
        else
            result += codePoint;
        offset = next;
    }
    return result;
}

std::string strippingAccents(std::string_view text)
{
    if (Platform::isASCII(text))
        return std::string(text);
    return Platform::removing(Platform::nfd(text), Platform::CharacterSet::nonspacingMarks);
}

} // namespace Tokenizers
