#include "App/Insertion/KeystrokeInserter.h"

#include "App/Insertion/InsertionFailure.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <chrono>

namespace QEL {

KeystrokeInserter::KeystrokeInserter(double interKeystrokeDelay) : interKeystrokeDelay_(interKeystrokeDelay) {}

void KeystrokeInserter::insert(const std::string& text)
{
    if (!text.empty())
        insertUtterance([&] { return text; }, {});
}

bool KeystrokeInserter::insertUtterance(const UtteranceText& text, const SaidInto& saidInto)
{
    if (isStopped_)
        return false;
    try {
        Platform::SyntheticKeyboard keyboard;
        const xcb_window_t focus = keyboard.focusWindow();
        if (saidInto.window && !Platform::sameApplicationWindow(focus, *saidInto.window)) {
            logInsertionFailure("Not typing the text: the window it was said into no longer has the keyboard focus, "
                                "so it went nowhere (the history has it): '" +
                                text() + "'");
            return false;
        }
        keyboard.keepToFocusWindow(focus);
        keyboard.type(text(), std::chrono::duration<double>(interKeystrokeDelay_),
                      [this] { return isStopped_.load(); });
    } catch (const Platform::KeyboardFocusMoved&) {
        logInsertionFailure("Typing stopped: another window has the focus now");
    } catch (const Platform::SyntheticInputError& error) {
        logInsertionFailure(std::string("Cannot type the text: ") + error.what());
    }
    return true;
}

void KeystrokeInserter::stopInserting()
{
    isStopped_ = true;
}

} // namespace QEL
