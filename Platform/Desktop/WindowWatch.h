#pragma once

#include "Platform/Desktop/X11Connection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {

// Watches windows of other applications on a connection of its own: when one
// is destroyed (as all of a program's windows are when it exits), whether the
// program behind one still handles its events, which it shows by answering a
// ping (_NET_WM_PING), the question window managers ask to find hung
// applications, and when another client takes the clipboard or the primary
// selection. One thread uses it: the one that reads the events whenever
// fileDescriptor() is readable, and after each of its other calls, which may
// have taken events in while writing a request or waiting for a reply.
class WindowWatch {
public:
    // Throws X11Unavailable when there is no display.
    WindowWatch();

    // The window to ping to learn whether the program of `window` runs:
    // `window` or the nearest of its ancestors that names the window manager
    // protocols it follows, when these include the ping; none when they do
    // not, or the window is gone.
    std::optional<xcb_window_t> pingableWindow(xcb_window_t window);

    // From now on, until unwatch(), readEvents() tells when `window` is
    // destroyed; false when it is gone already. Watching the root window
    // keeps what the watch listens to there for the answers to pings.
    bool watch(xcb_window_t window);
    void unwatch(xcb_window_t window);

    // Pings `window` (one pingableWindow() gave); readEvents() tells when an
    // answer comes. The ping carries no time stamp of its own (the current
    // time), which programs may take as the server's time, and which tells
    // its answers from those to the window manager's pings.
    void ping(xcb_window_t window);

    // A request whose reply shows that the server has run since it was sent,
    // and so has handed the clients the input that came before it: the
    // server takes in synthetic key presses and hands them on later.
    using RoundTrip = unsigned int; // the number of its request
    // Sends one without waiting.
    RoundTrip startRoundTrip();
    // Whether its reply has come, without waiting; true also when the
    // connection has failed, as nothing will come then. Reading the reply
    // may take events in.
    bool roundTripDone(RoundTrip roundTrip);
    // For one not done that nobody will ask about any more: its reply is
    // dropped when it comes.
    void forgetRoundTrip(RoundTrip roundTrip);

    // From now on readEvents() tells whenever a client takes the clipboard or
    // the primary selection, this program included, and whenever one is left
    // without an owner because its owner's window or client has gone (a
    // taking by none): each the server handles after this returns. Throws
    // X11Unavailable when the server cannot tell (it lacks the XFIXES
    // extension).
    void watchSelections();

    struct Event {
        enum class Kind { destroyed, answered, selectionTaken };
        Kind kind;
        // The window destroyed or answering; for a selection taken, its new
        // owner (none when it has none now).
        xcb_window_t window;
        // For a selection taken: which one, the time its owner took it as of
        // (the time the owner's claim was stamped with), and the server's
        // time when it did.
        xcb_atom_t selection = XCB_ATOM_NONE;
        xcb_timestamp_t ownerTime = XCB_CURRENT_TIME;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        bool operator==(const Event&) const = default;
    };

    int fileDescriptor() const { return connection_.fileDescriptor(); }
    // Waits until the server has handled every request sent so far: the
    // events it sent before are in for readEvents() then.
    void sync() { connection_.sync(); }
    // The events that have come since the last call.
    std::vector<Event> readEvents();

private:
    // What the watch listens to on `window`.
    std::uint32_t eventsOf(xcb_window_t window, bool watched) const;

    X11Connection connection_;
    xcb_atom_t protocols_;
    xcb_atom_t pingProtocol_;
    // The first event number of XFIXES, once the selections are watched.
    std::optional<std::uint8_t> xfixesEvents_;
};

} // namespace Platform
