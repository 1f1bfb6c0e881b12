#include "Tokenizers/Decoders/MetaspaceDecoder.h"

#include "Platform/Text/TextSearch.h"
#include "Tokenizers/PreTokenizers/MetaspacePreTokenizer.h"

namespace Tokenizers {
namespace {

bool dropsPrefixSpace(const Hub::Config& config)
{
    if (const auto scheme = MetaspacePreTokenizer::namedPrependScheme(config))
        return *scheme != MetaspacePreTokenizer::PrependScheme::never;
    return config.member("addPrefixSpace").boolean(false);
}

} // namespace

MetaspaceDecoder::MetaspaceDecoder(const Hub::Config& config)
    : addPrefixSpace_(dropsPrefixSpace(config)), replacement_(config.member("replacement").string("_"))
{
}

std::vector<std::string> MetaspaceDecoder::decode(const std::vector<std::string>& tokens) const
{
    std::vector<std::string> decoded;
    decoded.reserve(tokens.size());
    for (const std::string& token : tokens)
        decoded.push_back(Platform::replacingOccurrences(token, replacement_, " "));
    if (addPrefixSpace_ && !decoded.empty() && decoded.front().starts_with(' '))
        decoded.front().erase(0, 1);
    return decoded;
}

} // namespace Tokenizers
