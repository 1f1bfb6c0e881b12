#include "Platform/Text/TextSearch.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

struct MaximalSuffix {
    // Where the suffix starts, less one: -1 for the whole pattern.
    std::ptrdiff_t before = -1;
    std::size_t period = 1;
};

// The pattern's lexicographically greatest suffix, bytes ordered as unsigned
// or (`reversed`) the other way round, with its period.
MaximalSuffix maximalSuffix(std::string_view pattern, bool reversed)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto length = static_cast<std::ptrdiff_t>(pattern.size());
    MaximalSuffix suffix;
    std::ptrdiff_t start = 0;
    std::ptrdiff_t offset = 1;
    while (start + offset < length) {
        const unsigned char candidate = bytes[start + offset];
        const unsigned char best = bytes[suffix.before + offset];
        if (candidate == best) {
            if (offset != static_cast<std::ptrdiff_t>(suffix.period)) {
                ++offset;
            } else {
                start += offset;
                offset = 1;
            }
        } else if ((candidate < best) != reversed) {
            start += offset;
            offset = 1;
            suffix.period = static_cast<std::size_t>(start - suffix.before);
        } else {
            suffix.before = start;
            start = suffix.before + 1;
            offset = 1;
            suffix.period = 1;
        }
    }
    return suffix;
}

} // namespace

PatternOccurrences::PatternOccurrences(std::string_view text, std::string_view pattern) : text_(text), pattern_(pattern)
{
    // Short patterns are found without the factorization; texts searched
    // often are short, as a token is, and working it out would cost more
    // than the search.
    if (pattern.size() <= shortPattern)
        return;
    const MaximalSuffix ascending = maximalSuffix(pattern, false);
    const MaximalSuffix descending = maximalSuffix(pattern, true);
    const MaximalSuffix& critical = ascending.before > descending.before ? ascending : descending;
    leftEnd_ = static_cast<std::size_t>(critical.before + 1);
    periodic_ = std::memcmp(pattern.data(), pattern.data() + critical.period, leftEnd_) == 0;
    // Without a period as short as either part, no two occurrences are
    // closer than the longer part and one.
    period_ = periodic_ ? critical.period : std::max(leftEnd_, pattern.size() - leftEnd_) + 1;
}

std::size_t PatternOccurrences::nextOfLongPattern()
{
    const char* const text = text_.data();
    const char* const pattern = pattern_.data();
    const std::size_t length = pattern_.size();
    if (length > text_.size())
        return none;
    const std::size_t last = text_.size() - length;
    const std::size_t leftEnd = leftEnd_;
    const std::size_t period = period_;
    const std::size_t rememberedAfterMatch = periodic_ ? length - period : 0;
    std::size_t at = at_;
    std::size_t remembered = remembered_;
    while (at <= last) {
        // Places where the pattern's first byte is not are passed over: the
        // next few bytes looked at here, farther ones at the speed of memchr,
        // as the bytes of ordinary text mostly are. The first byte is then
        // known to match.
        if (remembered == 0 && text[at] != pattern[0]) {
            const std::size_t near = std::min(last, at + 8);
            while (++at <= near && text[at] != pattern[0]) {}
            if (at > near) {
                if (at > last)
                    break;
                const void* found = std::memchr(text + at, pattern[0], last - at + 1);
                if (!found)
                    break;
                at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            }
        }
        const char* const place = text + at;
        std::size_t right = std::max(leftEnd, remembered);
        if (right == 0)
            right = 1;
        while (right < length && pattern[right] == place[right])
            ++right;
        if (right < length) {
            at += right - leftEnd + 1;
            remembered = 0;
            continue;
        }
        std::size_t left = leftEnd;
        while (left > remembered && pattern[left - 1] == place[left - 1])
            --left;
        const std::size_t found = at;
        const bool matched = left <= remembered;
        at += period;
        remembered = rememberedAfterMatch;
        if (matched) {
            at_ = at;
            remembered_ = remembered;
            return found;
        }
    }
    at_ = text_.size() + 1;
    remembered_ = 0;
    return none;
}

// UTF-8 is self-synchronising: a well-formed pattern found among the bytes
// starts and ends at code point boundaries, so a byte search is a code point
// search.
std::vector<TextRange> occurrences(std::string_view text, std::string_view pattern)
{
    std::vector<TextRange> found;
    PatternOccurrences search(text, pattern);
    for (std::size_t begin = search.next(); begin != PatternOccurrences::none; begin = search.next()) {
        found.push_back({begin, begin + pattern.size()});
        search.skipTo(begin + pattern.size());
    }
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
