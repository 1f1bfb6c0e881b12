#include "Tokenizers/Decoders/StripDecoder.h"

#include "Tokenizers/ConfigurationError.h"

namespace Tokenizers {
namespace {

ConfigurationError unparsable(const std::string& key)
{
    return ConfigurationError("Incorrect StripDecoder configuration: can't parse `" + key + "`.", {key});
}

std::int64_t requiredCount(const Hub::Config& config, const std::string& key)
{
    if (const std::optional<std::int64_t> count = config.member(key).integer())
        return *count;
    throw unparsable(key);
}

std::string requiredContent(const Hub::Config& config)
{
    if (std::optional<std::string> content = config.member("content").string())
        return std::move(*content);
    throw unparsable("content");
}

} // namespace

StripDecoder::StripDecoder(const Hub::Config& config)
    : content_(requiredContent(config)), start_(requiredCount(config, "start")), stop_(requiredCount(config, "stop"))
{
}

std::vector<std::string> StripDecoder::decode(const std::vector<std::string>& tokens) const
{
    std::vector<std::string> stripped;
    stripped.reserve(tokens.size());
    for (const std::string& token : tokens) {
        std::string_view rest = token;
        // UTF-8 text that starts or ends with the content's bytes starts or
        // ends with its code points.
        for (std::int64_t count = 0; !content_.empty() && count < start_ && rest.starts_with(content_); ++count)
            rest.remove_prefix(content_.size());
        for (std::int64_t count = 0; !content_.empty() && count < stop_ && rest.ends_with(content_); ++count)
            rest.remove_suffix(content_.size());
        stripped.emplace_back(rest);
    }
    return stripped;
}

} // namespace Tokenizers
