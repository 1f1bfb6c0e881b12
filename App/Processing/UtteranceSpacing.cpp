#include "App/Processing/UtteranceSpacing.h"

#include "Platform/Text/CharacterProperties.h"
#include "Platform/Text/Graphemes.h"
#include "Platform/Text/UnicodeScalars.h"

namespace QEL {

namespace {

bool closesUp(char32_t codePoint)
{
    return std::u32string_view(U".,;:!?").find(codePoint) != std::u32string_view::npos ||
           Platform::isClosingPunctuation(codePoint);
}

} // namespace

std::string joinedUtterances(std::string_view earlier, std::string_view next)
{
    if (earlier.empty())
        return std::string(next);
    return std::string(earlier) + std::string(utteranceSeparator) + std::string(next);
}

bool needsUtteranceSeparator(std::string_view earlier, std::string_view text)
{
    const std::optional<char32_t> last = Platform::firstCodePoint(Platform::lastGrapheme(earlier));
    const std::optional<char32_t> first = Platform::firstCodePoint(text);
    return last && first && !Platform::isWhiteSpace(*last) && !Platform::isWhiteSpace(*first) && !closesUp(*first);
}

std::string UtteranceSpacing::spaced(std::string_view text, const InsertionPlace& place)
{
    if (text.empty())
        return {};
    std::string inserted;
    if (place_ == place && needsUtteranceSeparator(end_, text))
        inserted = utteranceSeparator;
    inserted += text;
    typed(text, place);
    return inserted;
}

void UtteranceSpacing::typed(std::string_view text, const InsertionPlace& place)
{
    place_ = place;
    end_ = Platform::lastGrapheme(text);
}

} // namespace QEL
