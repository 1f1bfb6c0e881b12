#include "Platform/Text/CharacterSearch.h"

#include "Platform/Text/Graphemes.h"
#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>

namespace Platform {
namespace {

bool isComposed(std::string_view text)
{
    return isASCII(text) || isNFC(text);
}

// Whether `pattern` is the run of characters that starts at character `first`.
bool matchesAt(std::span<const ComposedCharacter> text, std::size_t first, std::span<const ComposedCharacter> pattern)
{
    return first + pattern.size() <= text.size() &&
           std::equal(pattern.begin(), pattern.end(), text.begin() + static_cast<std::ptrdiff_t>(first),
                      [](const ComposedCharacter& a, const ComposedCharacter& b) { return a.composed == b.composed; });
}

std::size_t offsetIn(std::string_view text, std::string_view part)
{
    return static_cast<std::size_t>(part.data() - text.data());
}

} // namespace

// Composition never joins two characters, so a text's composed form is its
// characters' composed forms in turn, and every character of a composed text
// is composed already.
ComposedCharacters::ComposedCharacters(std::string_view text)
{
    const std::vector<std::string_view> written = graphemeClusters(text);
    characters_.reserve(written.size());
    const bool composed = isComposed(text);
    for (std::string_view character : written) {
        if (composed || isComposed(character)) {
            characters_.push_back({character, character});
        } else {
            composedForms_.push_back(nfc(character));
            characters_.push_back({character, composedForms_.back()});
        }
    }
}

CharacterSearch::CharacterSearch(std::string_view text, std::string_view pattern)
    : text_(text), composedPattern_(nfc(pattern))
{
    if (!pattern.empty() && !isComposed(text)) {
        characters_.emplace(text);
        patternCharacters_.emplace(pattern);
    }
}

std::optional<TextRange> CharacterSearch::next()
{
    if (composedPattern_.empty())
        return std::nullopt;
    if (characters_) {
        const auto characters = characters_->characters();
        const auto pattern = patternCharacters_->characters();
        for (; nextCharacter_ + pattern.size() <= characters.size(); ++nextCharacter_) {
            if (!matchesAt(characters, nextCharacter_, pattern))
                continue;
            const std::string_view last = characters[nextCharacter_ + pattern.size() - 1].written;
            const TextRange match{offsetIn(text_, characters[nextCharacter_].written),
                                  offsetIn(text_, last) + last.size()};
            nextCharacter_ += pattern.size();
            return match;
        }
        return std::nullopt;
    }
    while (from_ <= text_.size()) {
        const std::size_t begin = text_.find(composedPattern_, from_);
        if (begin == std::string_view::npos)
            break;
        const std::size_t end = begin + composedPattern_.size();
        if (isGraphemeBoundary(text_, begin) && isGraphemeBoundary(text_, end)) {
            from_ = end;
            return TextRange{begin, end};
        }
        from_ = begin + 1;
    }
    from_ = text_.size() + 1;
    return std::nullopt;
}

bool startsWithCharacters(std::string_view text, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    if (isComposed(text)) {
        const std::string composedPrefix = nfc(prefix);
        return text.starts_with(composedPrefix) && isGraphemeBoundary(text, composedPrefix.size());
    }
    return matchesAt(ComposedCharacters(text).characters(), 0, ComposedCharacters(prefix).characters());
}

bool endsWithCharacters(std::string_view text, std::string_view suffix)
{
    if (suffix.empty())
        return true;
    if (isComposed(text)) {
        const std::string composedSuffix = nfc(suffix);
        return text.ends_with(composedSuffix) && isGraphemeBoundary(text, text.size() - composedSuffix.size());
    }
    const ComposedCharacters characters(text), suffixCharacters(suffix);
    const std::size_t count = characters.characters().size(), length = suffixCharacters.characters().size();
    return length <= count && matchesAt(characters.characters(), count - length, suffixCharacters.characters());
}

} // namespace Platform
