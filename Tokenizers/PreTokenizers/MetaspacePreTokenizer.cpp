#include "Tokenizers/PreTokenizers/MetaspacePreTokenizer.h"

#include "Platform/EnumNames.h"
#include "Platform/Text/TextSearch.h"
#include "Tokenizers/ConfigurationError.h"
#include "Tokenizers/Splitting/StringSplitting.h"

namespace Tokenizers {
namespace {

using Scheme = MetaspacePreTokenizer::PrependScheme;

constexpr Platform::EnumNames schemeNames{std::array{
    std::pair{Scheme::first, std::string_view("first")},
    std::pair{Scheme::never, std::string_view("never")},
    std::pair{Scheme::always, std::string_view("always")},
}};

Platform::Regex markerPattern(const std::string& replacement)
{
    try {
        return Platform::Regex(replacement);
    } catch (const Platform::RegexError&) {
        throw ConfigurationError("Cannot build regexp from " + replacement, {"replacement"});
    }
}

} // namespace

std::optional<Scheme> MetaspacePreTokenizer::namedPrependScheme(const Hub::Config& config)
{
    const std::optional<std::string> name = config.member("prependScheme").string();
    if (!name)
        return std::nullopt;
    return schemeNames.value(*name).value_or(Scheme::always);
}

MetaspacePreTokenizer::MetaspacePreTokenizer(const Hub::Config& config)
    : replacement_(config.member("replacement").string(" ")),
      stringReplacement_(config.member("strRep").string(replacement_)),
      prependScheme_(namedPrependScheme(config).value_or(
          config.member("addPrefixSpace").boolean(true) ? Scheme::always : Scheme::never)),
      marker_(markerPattern(replacement_))
{
}

std::vector<std::string> MetaspacePreTokenizer::preTokenize(std::string_view text,
                                                            const PreTokenizerOptions& options) const
{
    std::string marked = Platform::replacingOccurrences(text, " ", stringReplacement_);
    const bool prepend = prependScheme_ == Scheme::always ||
                         (prependScheme_ == Scheme::first && options.contains(PreTokenizerOption::firstSection));
    if (prepend && !marked.starts_with(replacement_))
        marked.insert(0, stringReplacement_);
    const std::vector<std::string_view> pieces = split(marked, marker_, SplitDelimiterBehavior::mergedWithNext);
    return {pieces.begin(), pieces.end()};
}

} // namespace Tokenizers
