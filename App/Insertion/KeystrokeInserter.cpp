#include "App/Insertion/KeystrokeInserter.h"

#include "App/Insertion/InsertionFailure.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <chrono>

namespace QEL {

KeystrokeInserter::KeystrokeInserter(double interKeystrokeDelay) : interKeystrokeDelay_(interKeystrokeDelay) {}

void KeystrokeInserter::insert(const std::string& text)
{
    if (text.empty() || isStopped_)
        return;
    try {
        Platform::SyntheticKeyboard keyboard;
        keyboard.keepToFocusWindow(keyboard.focusWindow());
        keyboard.type(text, std::chrono::duration<double>(interKeystrokeDelay_), [this] { return isStopped_.load(); });
    } catch (const Platform::KeyboardFocusMoved&) {
        logInsertionFailure("Typing stopped: another window has the focus now");
    } catch (const Platform::SyntheticInputError& error) {
        logInsertionFailure(std::string("Cannot type the text: ") + error.what());
    }
}

void KeystrokeInserter::stopInserting()
{
    isStopped_ = true;
}

} // namespace QEL
