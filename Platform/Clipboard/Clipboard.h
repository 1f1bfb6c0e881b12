#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QClipboard;

namespace Platform {

// One form of what the clipboard holds: a MIME type and its bytes.
struct ClipboardItem {
    std::string type;
    std::string data;
    bool operator==(const ClipboardItem&) const = default;
};

// The two X selections that applications paste from: the clipboard (Control+V)
// and the primary selection, the text selected last (pasted with the middle
// mouse button, and in xterm with Shift+Insert).
enum class Selection { clipboard, primary };

// "clipboard" or "primary selection", for messages.
std::string nameOf(Selection selection);

// The clipboard can only be used on the main thread of a QGuiApplication.
class ClipboardUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another client took a selection just as it was being lent, or just before,
// while this thread had not taken that in yet: Qt knows the forms a client
// offers only once it has, and reads a selection in the forms it knows. The
// lend is made again once this thread has handled its events.
class SelectionChanging : public ClipboardUnavailable {
public:
    using ClipboardUnavailable::ClipboardUnavailable;
};

// The system clipboard, with both selections. Throws ClipboardUnavailable off
// the main thread or without a QGuiApplication.
QClipboard& systemClipboard();

// The window that owns the selection as the X server tells, 0 (None) while
// none does; none outside X, or where the server did not answer. Main thread
// only.
std::optional<std::uint32_t> selectionOwner(Selection selection);

// Whether the desktop has that selection: X has both, Wayland and other
// platforms may lack the primary one. Main thread only.
bool hasSelection(Selection selection);

// Whether this process owns the selection, as the X server tells where there is
// one: Qt goes on believing it owns a selection that another client has taken
// with a time stamp not later than its own. Main thread only.
bool ownsSelection(Selection selection);

// Every MIME type the selection offers that has bytes, with those bytes, in
// the order offered; none for an empty selection, or one the desktop lacks.
// Reading from another application waits for its answer; once it has left a
// form unanswered for five seconds, the forms after that are not asked for.
// Names of the selection protocol itself (TARGETS, TIMESTAMP, ...) are not
// MIME types and are left out, as is the image form Qt derives from the
// image types. Main thread only.
std::vector<ClipboardItem> clipboardContents(Selection selection = Selection::clipboard);

// Puts `items` on the selection in place of what it held, or empties it when
// there are none, as of the server's time now: whoever copied last, however
// recently, is replaced. Throws ClipboardUnavailable when the server refuses
// all the same. Main thread only.
void setClipboardContents(const std::vector<ClipboardItem>& items, Selection selection = Selection::clipboard);

// Puts `items` back on a selection this process owns, or empties it when
// there are none, unless another client has taken it since, whose copy is
// newer and stays; tells whether they were put back. Throws
// ClipboardUnavailable when the server refuses though no other client has it.
// Main thread only.
bool giveBackClipboardContents(const std::vector<ClipboardItem>& items, Selection selection);

// Puts `text` on the clipboard as plain text, in place of what it held. Main
// thread only.
void setClipboardText(const std::string& text);

} // namespace Platform
