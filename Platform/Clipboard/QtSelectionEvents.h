#pragma once

#include "Platform/Clipboard/Clipboard.h"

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

// The moment a selection is read and then claimed as of: Qt's time is one
// millisecond before the server's, so that a copy made from then on, even
// within that millisecond, outdates the claim and the server refuses it.
struct ClaimMoment {
    std::uint32_t serverTime;
    std::uint32_t mark; // its place in Qt's queue
};

// Sets Qt's time for a claim of `selection` as of the server's now,
// handling no event; none outside X. Throws SelectionChanging where another
// client's taking of `selection` waits in Qt's queue: Qt reads a selection in
// the forms it knows its owner to offer, and learns a new owner's only as it
// handles that notice. Throws ClipboardUnavailable where Qt's queue could not
// be looked through (logged). Main thread only.
std::optional<ClaimMoment> setClaimMoment(Selection selection);

// Whether a claim of `selection` made now would be made as of `moment`, the
// selection left as it was: no client has taken it since, as the server's
// notices in Qt's queue tell (a copy stamped with an older event's time
// would still outdate no claim), and Qt's time, which the events its reads
// handled may have moved on, is still before the server's then. Handles no
// event. Main thread only; false where Qt's queue could not be looked
// through (logged).
bool claimMomentHolds(const ClaimMoment& moment, Selection selection);

} // namespace Platform
