#include "App/Processing/ReplacementRule.h"

#include "App/AppIdentity.h"
#include "Platform/Log/Log.h"

namespace QEL {

namespace {

void logFailure(const std::exception& error)
{
    Platform::Logger(AppIdentity::bundleIdentifier, "TextProcessing").error(error.what());
}

std::optional<Platform::Regex> compileOrSkip(std::string_view pattern, Platform::RegexOptions options)
{
    try {
        return Platform::Regex(pattern, options);
    } catch (const Platform::RegexError& error) {
        logFailure(error);
        return std::nullopt;
    }
}

} // namespace

ReplacementRule::ReplacementRule(std::string_view pattern, std::string replacementTemplate,
                                 Platform::RegexOptions options)
    : regex_(compileOrSkip(pattern, options)), replacementTemplate_(std::move(replacementTemplate))
{
}

ReplacementRule::ReplacementRule(std::string_view pattern, Computed replacement, Platform::RegexOptions options)
    : regex_(compileOrSkip(pattern, options)), computed_(std::move(replacement))
{
}

std::string ReplacementRule::apply(std::string_view text) const
{
    if (!regex_)
        return std::string(text);
    try {
        if (!computed_)
            return regex_->replaceAll(text, replacementTemplate_);
        return regex_->replaceAll(text, [&](const Platform::RegexMatch& match) { return computed_(text, match); });
    } catch (const Platform::RegexSearchError& error) {
        // Half a rule's replacements could change the meaning of what was
        // said; none leaves the words as they were recognised.
        logFailure(error);
        return std::string(text);
    }
}

std::string wholeWords(std::string_view alternatives)
{
    return "\\b(?:" + std::string(alternatives) + ")\\b(?!['’]\\w)";
}

} // namespace QEL
