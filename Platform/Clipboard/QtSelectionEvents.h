#pragma once

namespace Platform {

// Qt claims, clears and asks for the selections as of the time of the last X
// event its main thread has handled. A client that took a selection after
// that, the user copying while this thread was busy, makes the server refuse
// such a claim, and the owner such a request. Brings Qt's time up to the
// server's now, handling no event meanwhile. Main thread only; nothing
// outside X.
void catchUpWithServerTime();

// Whether a request for this process's selections waits for Qt among the
// events the server has sent it so far: a reader's request sent before
// anything else it did has reached Qt by now, though a busy main thread may
// not have answered it yet. Handles no event. Main thread only; false outside
// X.
bool selectionRequestsWaiting();

} // namespace Platform
