#pragma once

#include "App/Processing/SaidInto.h"
#include "HotKey/Key.h"
#include "HotKey/ModifierFlags.h"

#include <chrono>
#include <string>

namespace QEL {

using HotKey::Key;
using HotKey::ModifierFlags;

// What executing a voice command does to the desktop and the application.
// The desktop's own is DesktopCommandEffects, with text insertion; tests
// record the calls. `saidInto` names the window the command was said into:
// keys and pastes go there only, and nowhere once it no longer has the
// keyboard focus when their turn comes (see SaidInto).
class CommandEffects {
public:
    virtual ~CommandEffects() = default;

    // Posts a key-down and then a key-up of `key`, both with exactly `flags`
    // (an empty mask clears any modifier the user still holds), once the
    // application has read what was pasted into it. A press that cannot be
    // created is skipped.
    virtual void pressKey(Key key, ModifierFlags flags, const SaidInto& saidInto) = 0;

    // Pastes `text` into the application through the clipboard and,
    // once `restoreDelay` has passed and the applications pasted into have
    // read their texts, puts back every form of what the clipboard held
    // before; a clipboard that was empty keeps `text`. Returns once the paste
    // key is out (see pasteThroughClipboard).
    virtual void pasteText(const std::string& text, std::chrono::milliseconds restoreDelay,
                           const SaidInto& saidInto) = 0;

    // For the end of the program: a paste or key press under way stops
    // waiting for an application to read an earlier text, and later ones do
    // not wait. Any thread.
    virtual void stopWaiting() {}

    // Starts stopping the recording on the main thread; returns at once.
    virtual void stopDictation() = 0;
};

} // namespace QEL
