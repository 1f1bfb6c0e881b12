#include "Jinja/Syntax/SourceLocation.h"

#include "Jinja/Text/Characters.h"
#include "Platform/Text/CharacterProperties.h"
#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>

namespace Jinja {

namespace {

bool isWhiteSpace(std::string_view character)
{
    if (character.empty())
        return false;
    const auto byte = static_cast<unsigned char>(character[0]);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    const auto codePoint = Platform::firstCodePoint(character);
    return codePoint && Platform::isWhiteSpace(*codePoint);
}

bool matches(std::string_view walked, std::string_view written)
{
    return walked == written || (isWhiteSpace(walked) && isWhiteSpace(written));
}

} // namespace

SourceLocation locate(std::string_view written, std::string_view walked, std::int64_t position)
{
    const Characters writtenCharacters(written);
    const Characters walkedCharacters(walked);
    const std::size_t target = static_cast<std::size_t>(
        std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(walkedCharacters.size())));
    // The written character each walked one came from, up to the target's.
    std::size_t at = 0;
    for (std::size_t index = 0; index <= target && index < walkedCharacters.size(); ++index) {
        while (at < writtenCharacters.size() && !matches(walkedCharacters[index], writtenCharacters[at]))
            ++at;
        if (index < target)
            ++at;
    }
    if (target == walkedCharacters.size())
        at = writtenCharacters.size();

    SourceLocation location;
    std::size_t lineStart = 0;
    for (std::size_t index = 0; index < at && index < writtenCharacters.size(); ++index)
        if (writtenCharacters[index].find('\n') != std::string_view::npos) {
            ++location.line;
            lineStart = index + 1;
        }
    location.column = static_cast<std::int64_t>(at - lineStart) + 1;
    return location;
}

} // namespace Jinja
