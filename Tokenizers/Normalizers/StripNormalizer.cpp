#include "Tokenizers/Normalizers/StripNormalizer.h"

#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/CharacterClasses.h"

#include <vector>

namespace Tokenizers {

std::string StripNormalizer::normalize(std::string_view text) const
{
    // Code point by code point, so that a combining mark after a space stays.
    const std::vector<std::string_view> codePoints = Platform::codePointTexts(text);
    std::size_t begin = 0;
    std::size_t end = codePoints.size();
    if (leftStrip_)
        while (begin < end && isWhiteSpaceCharacter(codePoints[begin]))
            ++begin;
    if (rightStrip_)
        while (end > begin && isWhiteSpaceCharacter(codePoints[end - 1]))
            --end;
    if (begin == end)
        return {};
    const char* first = codePoints[begin].data();
    return std::string(first, codePoints[end - 1].data() + codePoints[end - 1].size());
}

} // namespace Tokenizers
