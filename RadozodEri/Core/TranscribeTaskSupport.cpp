#include "RadozodEri/Core/TranscribeTaskSupport.h"

#include "RadozodEri/Utilities/LoggingAreas.h"

namespace RadozodEri::TranscribeTaskSupport {

SignpostScope::SignpostScope(std::string_view name)
    : name_(name),
      interval_(RuntimeCore::Logging::beginSignpost(name, RuntimeCore::Logging::TranscribeTask::signposter()))
{
}

SignpostScope::~SignpostScope()
{
    RuntimeCore::Logging::endSignpost(name_, interval_, RuntimeCore::Logging::TranscribeTask::signposter());
}

double secondsSince(Platform::Date start)
{
    return Platform::Date::now().secondsSinceReferenceDate - start.secondsSinceReferenceDate;
}

std::string promptTokenTexts(const std::vector<int>& prompt, const WhisperTokenizer& tokenizer)
{
    std::string text = "[";
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + tokenizer.convertIdToToken(prompt[i]).value_or("") + "\"";
    }
    return text + "]";
}

} // namespace RadozodEri::TranscribeTaskSupport
