#include "Tokenizers/Normalizers/BertNormalizer.h"

#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/CharacterProperties.h"
#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/CharacterClasses.h"

namespace Tokenizers {
namespace {

// NUL, the replacement character and the invisible code points (controls,
// formats such as the zero-width joiner or the soft hyphen, surrogates,
// private use, unassigned) carry no text the vocabularies hold.
bool carriesNoText(char32_t codePoint)
{
    if (codePoint == U'\t' || codePoint == U'\n' || codePoint == U'\r')
        return false;
    return codePoint == 0 || codePoint == U'\uFFFD' || Platform::contains(Platform::CharacterSet::other, codePoint);
}

// Code point by code point: those that carry no text go, and white space,
// tab and line breaks included, becomes one space each.
std::string cleaned(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t next = Platform::nextCodePointBoundary(text, offset);
        const std::string_view bytes = text.substr(offset, next - offset);
        // A malformed sequence reads as the replacement character.
        const char32_t codePoint = Platform::firstCodePoint(bytes).value_or(U'\uFFFD');
        if (!carriesNoText(codePoint))
            result += Platform::isWhiteSpace(codePoint) ? std::string_view(" ") : bytes;
        offset = next;
    }
    return result;
}

} // namespace

BertNormalizer::BertNormalizer(const Hub::Config& config)
    : shouldCleanText_(config.member("cleanText").boolean(true)),
      shouldHandleChineseChars_(config.member("handleChineseChars").boolean(true)),
      shouldStripAccents_(config.member("stripAccents").boolean().value_or(config.member("lowercase").boolean(true))),
      shouldLowercase_(config.member("lowercase").boolean(true))
{
}

std::string BertNormalizer::normalize(std::string_view text) const
{
    std::string result(text);
    if (shouldCleanText_)
        result = cleaned(result);
    if (shouldHandleChineseChars_)
        result = spacedChineseCharacters(result);
    if (shouldStripAccents_)
        result = strippingAccents(result);
    if (shouldLowercase_)
        result = Platform::lowercased(result);
    return result;
}

} // namespace Tokenizers
