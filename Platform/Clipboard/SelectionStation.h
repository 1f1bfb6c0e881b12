#pragma once

#include "Platform/Concurrency/ObjectPool.h"
#include "Platform/Desktop/X11Connection.h"

#include <array>
#include <cstddef>
#include <memory>

namespace Platform {

// Where reads of other applications' selections receive what the owners send:
// a connection to the display of its own, and a window on it that lives as
// long as the program. An owner may answer after a read has given up on it;
// had the read's window gone with the read, the owner's write would fail, and
// an Xlib program with the default error handler dies of that, taking what it
// held with it. Each read takes one property of a small rotating set, so that
// what comes to the window late, meant for a property of a read before, is
// told from what a read waits for.
//
// One read at a time uses a station: see takeSelectionStation().
class SelectionStation {
public:
    // Throws X11Unavailable without a display.
    SelectionStation();
    SelectionStation(const SelectionStation&) = delete;
    SelectionStation& operator=(const SelectionStation&) = delete;

    X11Connection& connection() { return connection_; }
    xcb_window_t window() const { return window_; }
    xcb_atom_t clipboard() const { return clipboard_; }
    xcb_atom_t targets() const { return targets_; }
    xcb_atom_t incr() const { return incr_; }

    // The property the next read is sent its forms in.
    xcb_atom_t nextProperty();

private:
    // Atoms live in the server until it ends, so the set is small and fixed.
    static constexpr std::size_t propertyCount = 8;

    X11Connection connection_;
    const xcb_window_t window_;
    const xcb_atom_t clipboard_;
    const xcb_atom_t targets_;
    const xcb_atom_t incr_;
    std::array<xcb_atom_t, propertyCount> properties_{};
    std::size_t reads_ = 0;
};

// A station for one read: a free one of the process's, or a new one when all
// are in use, and so one per read going on at once. It goes back to the free
// ones as the lease ends. A station is closed only once its connection has
// broken, which took its window away already: no window that an owner may
// still write to is destroyed while the program runs. Throws X11Unavailable
// without a display.
ObjectPool<SelectionStation>::Lease takeSelectionStation();

} // namespace Platform
