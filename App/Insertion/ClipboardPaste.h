#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <string>

namespace QEL {

// Pastes `text` into the focused application through the clipboard: the
// clipboard is lent the text (and the primary selection too where the
// application pastes that), the applications that ask for it at once are
// answered, the paste key is pressed (Control+V, Control+Shift+V in a
// terminal, Shift+Insert in xterm and urxvt), and both are given back once
// `restoreDelay` has passed, or at once when the key cannot be sent. Called
// off the main thread, as the inserters are, whose event loop answers the
// requests meanwhile; pastes of different threads take turns. Returns whether
// the text was lent; failures are logged.
bool pasteThroughClipboard(const std::string& text, std::chrono::milliseconds restoreDelay,
                           Platform::ClipboardLoan::WhenEmptyBefore whenEmpty);

} // namespace QEL
