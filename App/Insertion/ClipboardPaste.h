#pragma once

#include "App/Insertion/TextInserting.h"
#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

namespace QEL {

// Pastes `text` through the clipboard into the window it was said into (see
// SaidInto): the clipboard is lent the text (and the primary selection too where
// the paste key is Shift+Insert, which may read that), the applications that
// ask for it at once are answered, the paste key is pressed (Control+V,
// Control+Shift+V in a terminal, Shift+Insert in xterm, urxvt and Emacs) into
// the window that receives keys (the focus, or with the focus on the root,
// the window under the pointer), and the selections' contents come back no
// sooner than `restoreDelay` after it, once every loan out is over (see
// ClipboardLoan: each holds its text for a while after its key); at once when
// the key cannot be sent. The key goes out only while it reaches the window
// said into, or another window inside its application window: where keys go
// elsewhere when its turn comes, the text is pasted nowhere and the log names
// it. Where that window is none (it could not be told), the key goes wherever
// keys go. When no application's window would receive the key, nothing is
// pasted. Called off the main thread, as the inserters are, whose event loop
// answers the requests meanwhile; pastes of different threads take turns.
//
// One paste key at a time goes to an application: while nothing has read the
// text of its last key, `text` joins that text, so that its one paste brings
// both; once something has, or the user's copy has taken its place, this waits
// until that loan is over, and asks `text` again, which may bring more text
// by then. The user may turn to another window and back meanwhile; but once
// something said elsewhere waits, the wait ends as soon as keys do not reach
// the window, and so does every wait, for the main thread too, once `stop` is
// asked for (a text a quit stops is named in the log). A wait does no work of
// its own: it sleeps until the loan, the focus or `stop` wakes it. Otherwise
// this returns once the key is out. A text that its application never asked
// for is logged, as is an application that has not finished with its text
// within `readingWaitLimit`, whose text stays lent. Tells what was pasted, if
// anything; failures are logged.
std::optional<std::string> pasteThroughClipboard(const UtteranceText& text, const SaidInto& saidInto,
                                                 std::chrono::milliseconds restoreDelay,
                                                 Platform::ClipboardLoan::WhenEmptyBefore whenEmpty,
                                                 std::stop_token stop = {});

// For a key pressed next into the window said into (none: where keys go), so
// that it reaches the application after the text pasted into it before:
// waits until that window's application has read the text of its last paste
// key, which is often before that loan is over, or, where it never reads it,
// until the loan is over. Returns at once when no loan is out for it, when
// `stop` is asked for, and as soon as keys do not reach the window once
// something said elsewhere waits; the wait does no work of its own. Where
// keys go is for the caller to judge afterwards. Off the main thread.
void waitUntilPastesAreRead(const SaidInto& saidInto, std::stop_token stop = {});

// After this long without reading a pasted text, an application is logged as
// not having read it.
inline constexpr std::chrono::seconds readingWaitLimit{30};

} // namespace QEL
