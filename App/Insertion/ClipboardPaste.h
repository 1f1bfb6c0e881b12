#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <string>

namespace QEL {

// Pastes `text` into the focused application through the clipboard: the
// clipboard is lent the text (and the primary selection too where the paste
// key is Shift+Insert, which may read that), the applications that ask for it
// at once are answered, the paste key is pressed (Control+V, Control+Shift+V
// in a terminal, Shift+Insert in xterm, urxvt and Emacs), and both are given
// back once `restoreDelay` has passed, or at once when the key cannot be sent. Called
// off the main thread, as the inserters are, whose event loop answers the
// requests meanwhile; pastes of different threads take turns. Returns once an
// application has read the text, or a second after the key when none has, so
// that the next paste cannot replace it in time for this one's key. Tells
// whether the text was lent; failures are logged.
bool pasteThroughClipboard(const std::string& text, std::chrono::milliseconds restoreDelay,
                           Platform::ClipboardLoan::WhenEmptyBefore whenEmpty);

} // namespace QEL
