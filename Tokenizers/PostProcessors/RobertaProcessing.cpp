#include "Tokenizers/PostProcessors/RobertaProcessing.h"

#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/CharacterClasses.h"
#include "Tokenizers/PostProcessors/BertProcessing.h"

namespace Tokenizers {
namespace {

// At most one white-space code point (line breaks included) left at each end.
// A token of white space only keeps a single code point when it has one and
// becomes empty otherwise: the one code point kept at each end would be
// counted twice.
std::string withSingleSpaces(std::string_view token)
{
    const std::vector<std::string_view> codePoints = Platform::codePointTexts(token);
    std::size_t leading = 0;
    while (leading < codePoints.size() && isWhiteSpaceCharacter(codePoints[leading]))
        ++leading;
    if (leading == codePoints.size())
        return codePoints.size() == 1 ? std::string(token) : std::string();
    std::size_t trailing = 0;
    while (isWhiteSpaceCharacter(codePoints[codePoints.size() - 1 - trailing]))
        ++trailing;
    const std::size_t first = leading > 0 ? leading - 1 : 0;
    const std::size_t last = codePoints.size() - 1 - (trailing > 0 ? trailing - 1 : 0);
    const char* begin = codePoints[first].data();
    return std::string(begin, codePoints[last].data() + codePoints[last].size());
}

} // namespace

RobertaProcessing::RobertaProcessing(const Hub::Config& config)
    : sep_(SpecialToken::required(config, "sep")), cls_(SpecialToken::required(config, "cls")),
      trimOffset_(config.member("trimOffset").boolean(true)),
      addPrefixSpace_(config.member("addPrefixSpace").boolean(true))
{
}

std::vector<std::string> RobertaProcessing::trimmed(const std::vector<std::string>& tokens) const
{
    if (!trimOffset_)
        return tokens;
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (const std::string& token : tokens)
        result.push_back(addPrefixSpace_ ? withSingleSpaces(token)
                                         : std::string(Platform::trimming(token, Platform::CharacterSet::whitespaces)));
    return result;
}

std::vector<std::string> RobertaProcessing::postProcess(const std::vector<std::string>& tokens,
                                                        const std::optional<std::vector<std::string>>& tokensPair,
                                                        bool addSpecialTokens) const
{
    if (!addSpecialTokens)
        return concatenated(tokens, tokensPair);
    std::vector<std::string> result{cls_.text};
    for (std::string& token : trimmed(tokens))
        result.push_back(std::move(token));
    result.push_back(sep_.text);
    if (tokensPair && !tokensPair->empty()) {
        result.push_back(sep_.text);
        for (std::string& token : trimmed(*tokensPair))
            result.push_back(std::move(token));
        result.push_back(sep_.text);
    }
    return result;
}

} // namespace Tokenizers
