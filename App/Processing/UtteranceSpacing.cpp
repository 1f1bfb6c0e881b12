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
    std::string joined(earlier);
    if (needsUtteranceSeparator(earlier, next))
        joined += utteranceSeparator;
    joined += next;
    return joined;
}

bool needsUtteranceSeparator(std::string_view earlier, std::string_view text)
{
    const std::optional<char32_t> last = Platform::firstCodePoint(Platform::lastGrapheme(earlier));
    const std::optional<char32_t> first = Platform::firstCodePoint(text);
    return last && first && !Platform::isWhiteSpace(*last) && !Platform::isWhiteSpace(*first) && !closesUp(*first);
}

std::string UtteranceSpacing::spaced(std::string_view text, const InsertionPlace& place) const
{
    std::string_view end;
    if (place.recording == recording_)
        if (const auto window = endByWindow_.find(place.application); window != endByWindow_.end())
            end = window->second;
    std::string inserted(needsUtteranceSeparator(end, text) ? utteranceSeparator : "");
    inserted += text;
    return inserted;
}

void UtteranceSpacing::typed(std::string_view text, const InsertionPlace& place)
{
    if (place.recording != recording_) {
        recording_ = place.recording;
        endByWindow_.clear();
    }
    endByWindow_[place.application] = Platform::lastGrapheme(text);
}

} // namespace QEL
