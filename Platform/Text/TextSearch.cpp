#include "Platform/Text/TextSearch.h"

namespace Platform {

// UTF-8 is self-synchronising: a well-formed pattern found among the bytes
// starts and ends at code point boundaries, so a byte search is a code point
// search.
std::vector<TextRange> occurrences(std::string_view text, std::string_view pattern)
{
    std::vector<TextRange> found;
    if (pattern.empty())
        return found;
    for (std::size_t begin = text.find(pattern); begin != std::string_view::npos;
         begin = text.find(pattern, begin + pattern.size()))
        found.push_back({begin, begin + pattern.size()});
    return found;
}

std::string replacingOccurrences(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (const TextRange& match : occurrences(text, pattern)) {
        result.append(text.substr(copied, match.begin - copied));
        result.append(replacement);
        copied = match.end;
    }
    result.append(text.substr(copied));
    return result;
}

} // namespace Platform
