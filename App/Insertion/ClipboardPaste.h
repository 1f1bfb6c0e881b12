#pragma once

#include "App/Insertion/TextInserting.h"
#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace QEL {

// What a paste lent: its text, and the active window when its key went out
// (none when that cannot be told).
struct PastedText {
    std::string text;
    std::optional<std::uint32_t> window;
};

// Pastes the text `textFor` gives for the active window into the focused
// application through the clipboard: the
// clipboard is lent the text (and the primary selection too where the paste
// key is Shift+Insert, which may read that), the applications that ask for it
// at once are answered, the paste key is pressed (Control+V, Control+Shift+V
// in a terminal, Shift+Insert in xterm, urxvt and Emacs) into the window that
// has the keyboard focus, and the selections' contents come back no sooner
// than `restoreDelay` after it, once every application that was sent a paste
// key has finished reading its text; at once when the key cannot be sent.
// Called off the main thread, as the inserters are, whose event loop answers
// the requests meanwhile; pastes of different threads take turns.
//
// One paste key at a time goes to a window: while it has not asked for the
// text of the last, `text` joins that text, so that its one read brings both;
// while it is reading that text, this waits until it has finished or the
// window no longer has the focus, unless `stop` is asked for. Otherwise this
// returns once the key is out; when the focus has moved to another window
// before it, the text of that window goes there instead. An application that
// has not read its text within `readingWaitLimit` is logged, and its text
// stays lent. Tells what was lent, if anything; failures are logged.
std::optional<PastedText> pasteThroughClipboard(const TextForWindow& textFor, std::chrono::milliseconds restoreDelay,
                                                Platform::ClipboardLoan::WhenEmptyBefore whenEmpty,
                                                std::stop_token stop = {});

// Waits while the window that has the keyboard focus has not finished reading
// a text pasted into it, so that a key pressed next reaches it after that
// text; returns when the focus moves on, or `stop` is asked for. Off the main
// thread.
void waitUntilPastesAreRead(std::stop_token stop = {});

// After this long without reading a pasted text, an application is logged as
// not having read it.
inline constexpr std::chrono::seconds readingWaitLimit{30};

} // namespace QEL
