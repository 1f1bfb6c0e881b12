#pragma once

#include "App/Insertion/TextInserting.h"
#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace QEL {

// What a paste lent: its text, and the window its key went to.
struct PastedText {
    std::string text;
    std::optional<std::uint32_t> window;
};

// Pastes the text `textFor` gives for the window that receives the paste key
// through the clipboard: the clipboard is lent the text (and the primary
// selection too where the paste key is Shift+Insert, which may read that), the
// applications that ask for it at once are answered, the paste key is pressed
// (Control+V, Control+Shift+V in a terminal, Shift+Insert in xterm, urxvt and
// Emacs) into the window that receives keys (the focus, or with the focus on
// the root, the window under the pointer), and the selections' contents come
// back no sooner than `restoreDelay` after it, once every loan out is over
// (see ClipboardLoan: each holds its text for a while after its key); at once
// when the key cannot be sent. When no application's window would receive the
// key, nothing is pasted. Called off the main thread, as the inserters are,
// whose event loop answers the requests meanwhile; pastes of different
// threads take turns.
//
// One paste key at a time goes to an application: while nothing has read the
// text of its last key, `text` joins that text, so that its one paste brings
// both; once something has, or the user's copy has taken its place, this waits
// until that loan is over or the window no longer has the focus, unless `stop`
// is asked for, which also ends every wait for the main thread, and asks
// `textFor` again, which may bring more text by then. Otherwise this returns
// once the key is out; when the focus has moved to another window before it,
// the text of that window goes there instead. A text that its application
// never asked for is logged, as is an application that has not finished with
// its text within `readingWaitLimit`, whose text stays lent. Tells what was
// lent, if anything; failures are logged.
std::optional<PastedText> pasteThroughClipboard(const TextForWindow& textFor, std::chrono::milliseconds restoreDelay,
                                                Platform::ClipboardLoan::WhenEmptyBefore whenEmpty,
                                                std::stop_token stop = {});

// Waits while the window that has the keyboard focus has not finished reading
// a text pasted into it (or its loan is not over, where it has not read it),
// so that a key pressed next reaches it after that text; returns when the
// focus moves on, or `stop` is asked for. Off the main thread.
void waitUntilPastesAreRead(std::stop_token stop = {});

// After this long without reading a pasted text, an application is logged as
// not having read it.
inline constexpr std::chrono::seconds readingWaitLimit{30};

} // namespace QEL
