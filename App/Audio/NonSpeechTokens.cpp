#include "App/Audio/NonSpeechTokens.h"

#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/TextSearch.h"

#include <string_view>

namespace QEL {

std::string removingNonSpeechTokens(std::string_view text)
{
    // Plain text search: the markers are fixed texts, and unlike a pattern
    // search it cannot fail on a long run of text.
    std::string cleaned(text);
    for (const std::string_view token : {"[Music]", "[Applause]", "[Laughter]", "(music)", "(applause)", "[MUSIC]",
                                         "[BLANK_AUDIO]", "[silence]", "(silence)"})
        cleaned = Platform::replacingOccurrences(cleaned, token, "");
    return std::string(Platform::trimming(cleaned, Platform::CharacterSet::whitespacesAndNewlines));
}

} // namespace QEL
