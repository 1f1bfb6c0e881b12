#pragma once

#include <cstdint>
#include <optional>

namespace Platform {

// Qt claims, clears and asks for the selections as of the time of the last X
// event its main thread has handled. A client that took a selection after
// that, the user copying while this thread was busy, makes the server refuse
// such a claim, and the owner such a request. Brings Qt's time up to the
// server's now, handling no event meanwhile. Main thread only; nothing
// outside X, nor where Qt's queue could not be looked through (logged).
void catchUpWithServerTime();

// Whether a request for this process's selections waits for Qt among the
// events the server has sent it so far: a reader's request sent before
// anything else it did has reached Qt by now, though a busy main thread may
// not have answered it yet. Handles no event. Main thread only; false outside
// X, and where Qt's queue could not be looked through (logged).
bool selectionRequestsWaiting();

// The X server's time now, as it stamps a change to a window of Qt's
// connection, found in Qt's queue without handling any event; none outside X.
// A claim of a selection as of a moment before it fails once any client has
// taken the selection since, even within that millisecond. Throws
// ClipboardUnavailable where Qt's queue could not be looked through (logged).
// Main thread only.
std::optional<std::uint32_t> serverTime();

// From now on Qt claims and asks for the selections as of `time`, until an
// event it handles brings a later one. Main thread only; nothing outside X.
void setQtTime(std::uint32_t time);

// Whether `window` is one of Qt's, whose taking of a selection is this
// process's own. Main thread only; false outside X.
bool isQtsWindow(std::uint32_t window);

} // namespace Platform
