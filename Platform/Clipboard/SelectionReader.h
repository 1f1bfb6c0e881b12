#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

// What a read of another application's selection brought: the forms it sent
// within the read's bounds, the MIME types it did not send by the time limit,
// and those that would have passed the limit of bytes.
struct SelectionRead {
    std::vector<ClipboardItem> items;  // in the order the owner offers them
    std::vector<std::string> givenUp;  // in that order too
    std::vector<std::string> tooLarge; // and these
    bool formsUnknown = false;         // the owner did not even tell its forms (TARGETS) in time
};

// How long one read of a selection may take in all, whatever its owner
// answers.
inline constexpr std::chrono::seconds selectionReadLimit{5};

// How many of the targets an owner offers a read considers, the first ones:
// applications offer a few dozen.
inline constexpr std::size_t selectionTargetsLimit = 1024;

// How many bytes a read keeps of one selection in all, with the owner's list
// of targets and their names.
inline constexpr std::size_t selectionBytesLimit = std::size_t{128} << 20;

struct SelectionReadBounds {
    std::chrono::milliseconds time = selectionReadLimit;
    std::size_t bytes = selectionBytesLimit;
};

// Reads every form of what `selection` holds, as of the X server time `asOf`
// (XCB_CURRENT_TIME allowed), asking the owner for its forms (TARGETS) and
// then for each form in turn, within `bounds`: every wait for the owner and
// for the X server ends by the time bound, and a form that would take the
// bytes kept past the byte bound is given up, the read going on with the
// next. Only the first selectionTargetsLimit targets offered count. `stop`
// ends the read at once: what was read by then is kept, the forms not read
// are given up. The forms and their bytes are those clipboardContents() gets
// through Qt. The read is made on a connection to the display of its own, so
// any thread may make it, however long the owner takes. Throws X11Unavailable
// without a display, and std::bad_alloc or std::system_error where the process
// runs out of memory or file descriptors. Never call it on a
// thread whose event loop must answer the request (Qt's main thread when this
// process owns the selection): it would wait for itself.
SelectionRead readSelection(Selection selection, std::uint32_t asOf, std::stop_token stop = {},
                            const SelectionReadBounds& bounds = {});

// The selection's plain text alone (the same choice of target as text/plain
// above), read within the same bounds; none when the owner has none, refuses,
// or does not send it in time. Throws as readSelection() does.
std::optional<std::string> readSelectionText(Selection selection, std::stop_token stop = {},
                                             const SelectionReadBounds& bounds = {});

} // namespace Platform
