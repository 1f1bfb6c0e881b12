#include "App/Processing/CommandDetector.h"

#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/CharacterSets.h"

#include <stdexcept>
#include <thread>

namespace QEL {

namespace {

// Lets the target application take each Option+Backspace before the next.
constexpr auto scratchPause = std::chrono::milliseconds(20);
constexpr int scratchWordCount = 10;
// The pasted mark must reach the target before the user's clipboard comes back.
constexpr auto pasteboardRestoreDelay = std::chrono::milliseconds(100);

} // namespace

CommandDetector::CommandDetector(std::shared_ptr<CommandEffects> effects) : effects_(std::move(effects))
{
    if (!effects_)
        throw std::invalid_argument("a command detector needs the desktop's command effects");
}

std::optional<VoiceCommand> CommandDetector::detect(std::string_view text) const
{
    const std::string lowered = Platform::lowercased(text);
    std::string_view phrase = Platform::trimming(lowered, Platform::CharacterSet::whitespacesAndNewlines);
    phrase = Platform::trimming(phrase, Platform::CharacterSet::punctuation);
    return voiceCommand(phrase);
}

std::string CommandDetector::execute(VoiceCommand command, const SaidInto& saidInto) const
{
    CommandEffects& effects = *effects_;
    switch (command) {
    case VoiceCommand::deleteThat: effects.pressKey(Key::deleteKey, ModifierFlags{}, saidInto); return {};
    case VoiceCommand::scratchThat:
        effects.pressKey(Key::deleteKey, ModifierFlags{}, saidInto);
        for (int word = 0; word < scratchWordCount; ++word) {
            effects.pressKey(Key::deleteKey, ModifierFlags::option, saidInto);
            std::this_thread::sleep_for(scratchPause);
        }
        return {};
    case VoiceCommand::undoThat:
    case VoiceCommand::undo: effects.pressKey(Key::z, ModifierFlags::command, saidInto); return {};
    case VoiceCommand::newLine: effects.pressKey(Key::returnKey, ModifierFlags{}, saidInto); return "\n";
    case VoiceCommand::newParagraph:
        effects.pressKey(Key::returnKey, ModifierFlags{}, saidInto);
        effects.pressKey(Key::returnKey, ModifierFlags{}, saidInto);
        return "\n\n";
    case VoiceCommand::selectAll: effects.pressKey(Key::a, ModifierFlags::command, saidInto); return {};
    case VoiceCommand::copyThat: effects.pressKey(Key::c, ModifierFlags::command, saidInto); return {};
    case VoiceCommand::pasteThat: effects.pressKey(Key::v, ModifierFlags::command, saidInto); return {};
    case VoiceCommand::stopDictation: effects.stopDictation(); return {};
    case VoiceCommand::period: return insertPunctuation(".", saidInto);
    case VoiceCommand::comma: return insertPunctuation(",", saidInto);
    case VoiceCommand::questionMark: return insertPunctuation("?", saidInto);
    case VoiceCommand::exclamationMark: return insertPunctuation("!", saidInto);
    case VoiceCommand::colon: return insertPunctuation(":", saidInto);
    case VoiceCommand::semicolon: return insertPunctuation(";", saidInto);
    }
    return {};
}

std::string CommandDetector::insertPunctuation(const std::string& mark, const SaidInto& saidInto) const
{
    effects_->pasteText(mark, pasteboardRestoreDelay, saidInto);
    return mark;
}

} // namespace QEL
