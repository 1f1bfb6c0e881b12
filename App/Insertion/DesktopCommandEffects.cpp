#include "App/Insertion/DesktopCommandEffects.h"

#include "App/Insertion/ClipboardPaste.h"
#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/EventLoop/MainThread.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <stdexcept>

namespace QEL {

DesktopCommandEffects::DesktopCommandEffects(std::function<void()> stopRecording)
    : stopRecording_(std::move(stopRecording))
{
    if (!stopRecording_)
        throw std::invalid_argument("the desktop's command effects need a way to stop the recording");
}

void DesktopCommandEffects::pressKey(Key key, ModifierFlags flags, const SaidInto& saidInto)
{
    // Only shortcuts with Command differ in a terminal.
    const AppContext frontmost =
        flags.contains(ModifierFlags::command) ? AppContext::detect() : AppContext(AppContext::general);
    const std::optional<DesktopKeyPress> press = desktopKeyPress(key, flags, frontmost);
    if (!press) {
        logInsertionFailure("Cannot press the key " + HotKey::description(key) + ": X has no symbol for it");
        return;
    }
    // A paste key the application has not handled yet would paste after it.
    waitUntilPastesAreRead(saidInto, stopping_.get_token());
    const std::string notPressed = "Not pressing the key " + HotKey::description(key) +
                                   ": the window the command was said into no longer has the keyboard focus";
    try {
        Platform::SyntheticKeyboard keyboard;
        if (saidInto.window) {
            const xcb_window_t focus = keyboard.focusWindow();
            if (!Platform::sameApplicationWindow(focus, *saidInto.window)) {
                logInsertionFailure(notPressed);
                return;
            }
            keyboard.keepToFocusWindow(focus);
        }
        keyboard.press(press->key, press->modifiers);
    } catch (const Platform::KeyboardFocusMoved&) {
        logInsertionFailure(notPressed);
    } catch (const Platform::SyntheticInputError& error) {
        logInsertionFailure(std::string("Cannot press a key: ") + error.what());
    }
}

void DesktopCommandEffects::pasteText(const std::string& text, std::chrono::milliseconds restoreDelay,
                                      const SaidInto& saidInto)
{
    pasteThroughClipboard([&] { return text; }, saidInto, restoreDelay,
                          Platform::ClipboardLoan::WhenEmptyBefore::keepText, stopping_.get_token());
}

void DesktopCommandEffects::stopWaiting()
{
    stopping_.request_stop();
}

void DesktopCommandEffects::stopDictation()
{
    Platform::runOnMainThread(stopRecording_);
}

} // namespace QEL
