#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <stop_token>
#include <string>

namespace QEL {

// Pastes `text` into the focused application through the clipboard: the
// clipboard is lent the text (and the primary selection too where the paste
// key is Shift+Insert, which may read that), the applications that ask for it
// at once are answered, the paste key is pressed (Control+V, Control+Shift+V
// in a terminal, Shift+Insert in xterm, urxvt and Emacs), and both are given
// back once `restoreDelay` has passed and that application has read the text,
// or at once when the key cannot be sent. Called off the main thread, as the
// inserters are, whose event loop answers the requests meanwhile; pastes of
// different threads take turns.
//
// Returns once the application has read the text, so that the next paste
// cannot replace it before this one's key is handled, however busy the
// application is. One that has not read it after `readingWaitLimit` ignored
// the key: the text stays lent, and until that application reads a pasted
// text again the pastes into it wait only a second each. Returns at once when
// `stop` is asked for. Tells whether the text was lent; failures are logged.
bool pasteThroughClipboard(const std::string& text, std::chrono::milliseconds restoreDelay,
                           Platform::ClipboardLoan::WhenEmptyBefore whenEmpty, std::stop_token stop = {});

// How long a paste waits for the application to read its text.
inline constexpr std::chrono::seconds readingWaitLimit{30};

} // namespace QEL
