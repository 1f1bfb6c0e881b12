#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What a read of another application's selection brought: the forms it sent
// within the limit, and the MIME types it did not send by then.
struct SelectionRead {
    std::vector<ClipboardItem> items; // in the order the owner offers them
    std::vector<std::string> givenUp; // in that order too
    bool formsUnknown = false;        // the owner did not even tell its forms (TARGETS) in time
};

// How long one read of a selection may take in all, whatever its owner
// answers.
inline constexpr std::chrono::seconds selectionReadLimit{5};

// Reads every form of what `selection` holds, as of the X server time `asOf`
// (XCB_CURRENT_TIME allowed), asking the owner for its forms (TARGETS) and
// then for each form in turn, at most `limit` in all. The forms and their
// bytes are those clipboardContents() gets through Qt. The read is made on a
// connection to the display and a window of its own, so any thread may make
// it, however long the owner takes. Throws X11Unavailable without a display.
// Never call it on a thread whose event loop must answer the request (Qt's
// main thread when this process owns the selection): it would wait for
// itself.
SelectionRead readSelection(Selection selection, std::uint32_t asOf,
                            std::chrono::milliseconds limit = selectionReadLimit);

// The selection's plain text alone (the same choice of target as text/plain
// above); none when the owner has none, refuses, or does not send it within
// `limit`.
std::optional<std::string> readSelectionText(Selection selection, std::chrono::milliseconds limit = selectionReadLimit);

} // namespace Platform
