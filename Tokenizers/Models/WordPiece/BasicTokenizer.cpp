#include "Tokenizers/Models/WordPiece/BasicTokenizer.h"

#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/CharacterClasses.h"

#include <algorithm>
#include <array>

namespace Tokenizers {
namespace {

constexpr std::array<std::string_view, 5> neverSplit = {"[UNK]", "[SEP]", "[PAD]", "[CLS]", "[MASK]"};

// The ASCII symbols count too, so "$" or "+" cut a word as "," does.
bool isPunctuation(std::string_view codePoint)
{
    const char32_t c = Platform::firstCodePoint(codePoint).value_or(U'\uFFFD');
    return Platform::contains(Platform::CharacterSet::punctuation, c) || (c >= 0x21 && c <= 0x2F) ||
           (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

std::vector<std::string_view> whiteSpaceSeparatedParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    Platform::forEachCodePoint(text, [&](std::optional<char32_t> codePoint, std::string_view bytes) {
        const auto offset = static_cast<std::size_t>(bytes.data() - text.data());
        if (codePoint && Platform::contains(Platform::CharacterSet::whitespaces, *codePoint)) {
            if (offset > start)
                parts.push_back(text.substr(start, offset - start));
            start = offset + bytes.size();
        }
    });
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

} // namespace

BasicTokenizer::BasicTokenizer(bool doLowerCase) : doLowerCase_(doLowerCase) {}

std::vector<std::string> BasicTokenizer::tokenize(std::string_view text) const
{
    const std::string folded = doLowerCase_ ? strippingAccents(text) : std::string(text);
    std::vector<std::string> words;
    for (std::string_view part : whiteSpaceSeparatedParts(folded)) {
        if (std::ranges::find(neverSplit, part) != neverSplit.end()) {
            words.emplace_back(part);
            continue;
        }
        const std::string cased = doLowerCase_ ? Platform::lowercased(part) : std::string(part);
        // The running word is the text from `wordStart` to the current code point.
        std::size_t wordStart = 0;
        for (std::size_t offset = 0; offset < cased.size();) {
            const std::size_t next = Platform::nextCodePointBoundary(cased, offset);
            const std::string_view codePoint = std::string_view(cased).substr(offset, next - offset);
            if (isPunctuation(codePoint)) {
                if (offset > wordStart)
                    words.push_back(cased.substr(wordStart, offset - wordStart));
                words.emplace_back(codePoint);
                wordStart = next;
            }
            offset = next;
        }
        if (wordStart < cased.size())
            words.push_back(cased.substr(wordStart));
    }
    return words;
}

} // namespace Tokenizers
