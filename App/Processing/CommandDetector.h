#pragma once

#include "App/Processing/CommandEffects.h"
#include "App/Processing/VoiceCommand.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace QEL {

// Recognises an utterance that as a whole is one voice command, and carries
// the command out through the desktop's effects.
class CommandDetector {
public:
    // `effects` must not be null.
    explicit CommandDetector(std::shared_ptr<CommandEffects> effects);

    // The command that the whole text names, ignoring letter case, surrounding
    // white space and then surrounding punctuation; none for anything else.
    std::optional<VoiceCommand> detect(std::string_view text) const;

    // Performs the command's key presses, pastes its punctuation mark or starts
    // stopping dictation. Blocks the calling thread only for the pauses of
    // "scratch that" and while the application is reading an earlier paste.
    // Returns what it typed before the cursor: line breaks or the mark; empty
    // when it typed nothing, or when what is before the cursor is not known
    // afterwards (it deleted, undid, selected or pasted). Its keys and marks
    // go to the window it was said into only (see CommandEffects).
    std::string execute(VoiceCommand command, const SaidInto& saidInto = {}) const;

    // For the end of the program: see CommandEffects::stopWaiting(). Any
    // thread.
    void stopWaiting() const { effects_->stopWaiting(); }

private:
    // Pastes `mark` where the command was said; returns it.
    std::string insertPunctuation(const std::string& mark, const SaidInto& saidInto) const;

    std::shared_ptr<CommandEffects> effects_;
};

} // namespace QEL
