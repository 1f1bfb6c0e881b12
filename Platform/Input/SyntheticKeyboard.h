#pragma once

#include "Platform/Desktop/KeyboardMapping.h"
#include "Platform/Input/KeyboardLocks.h"
#include "Platform/Input/SyntheticInputError.h"

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform {

class X11Connection;
struct SharedKeyboard;

// Key presses made up by this process (XTEST): they go wherever real ones
// would, to the application that has the keyboard focus. An object stands for
// one sequence of presses and holds the keyboard meanwhile, so sequences of
// different threads never mix; a thread makes one at a time. At the start it
// lets go of modifier keys still held down (the user's hot key, a press that
// failed half-way), so that no Control or Alt changes what is sent.
//
// Keys are looked up in one keyboard layout (XKB group), of the first two the
// first with the Latin letters, and while a sequence lasts that layout is the
// active one and no modifier but Num Lock is locked, so a text or a shortcut
// means the same whichever layout the user has chosen and with Caps Lock on;
// the user's layout and locks are back when the sequence ends. Symbols that
// layout lacks (a letter of another script, an emoji) are typed on spare key
// codes lent to them, which stay lent for the next sequences and are given
// back two seconds after the last sequence ends (or when the process ends).
class SyntheticKeyboard {
public:
    // How long lent key codes stay lent after a sequence.
    static constexpr std::chrono::seconds lendingTime{2};

    // Whether this process may send key presses: there is an X display and
    // it offers XTEST.
    static bool isAvailable();

    // The window a key pressed at this moment reaches, as Platform::focusWindow()
    // tells it (the focus, or the window under the pointer while keys follow
    // the pointer); XCB_WINDOW_NONE when none. Throws SyntheticInputError.
    xcb_window_t focusWindow() const;
    // From now on each press of this sequence goes out only while it reaches
    // `window`. The check and the press happen with the display held, so no
    // other client can move the focus or the pointer between them; once the
    // key would go elsewhere, presses throw KeyboardFocusMoved and send nothing.
    void keepToFocusWindow(xcb_window_t window) { requiredFocus_ = window; }

    // Throws SyntheticInputError when key presses cannot be sent.
    SyntheticKeyboard();
    ~SyntheticKeyboard();
    SyntheticKeyboard(const SyntheticKeyboard&) = delete;
    SyntheticKeyboard& operator=(const SyntheticKeyboard&) = delete;

    // Presses the `modifiers` in order, then `key`, and releases them all in
    // reverse, holding Shift too where the keyboard needs it for `key`. Keys
    // pressed are released even when a later one fails. Throws
    // SyntheticInputError.
    void press(xcb_keysym_t key, std::span<const xcb_keysym_t> modifiers = {});

    // Types UTF-8 text character by character (a letter with its combining
    // marks, a flag, CR LF are one character each), pausing after each one: a
    // line feed as Return, a tab as Tab, and other control characters not at
    // all. Symbols not on the keyboard are lent key codes several at a time,
    // those of the characters next in the text. Before each character,
    // returns when `stopRequested` says so. Throws SyntheticInputError; the
    // characters before have been typed.
    void type(std::string_view text, std::chrono::duration<double> pauseAfterEachCharacter,
              const std::function<bool()>& stopRequested = {});

private:
    struct Position {
        xcb_keycode_t keycode;
        bool needsShift;
    };

    // The symbol that types `codePoint`, none for a control character that
    // is left out.
    static std::optional<xcb_keysym_t> keysymTyping(char32_t codePoint);
    // Lends key codes to the symbols missing from the keyboard of the first
    // `characters`, as many different ones as there are spare codes.
    void lendAhead(std::span<const std::vector<xcb_keysym_t>> characters);
    Position positionOf(xcb_keysym_t keysym);
    // Lets go of the keys of Shift, Control and Mod1 to Mod5 that are down.
    void releaseHeldModifiers();
    void send(xcb_keycode_t keycode, bool press);

    SharedKeyboard& shared_;
    std::unique_lock<std::mutex> turn_;
    KeyboardMapping mapping_; // real keys only: SharedKeyboard's spares handle the rest
    std::optional<xcb_window_t> requiredFocus_;
    int typingGroup_ = 0;                            // the layout keys are looked up in
    std::optional<KeyboardLocks::Switch> userLocks_; // the user's layout and locks, when typing changed them
};

} // namespace Platform
