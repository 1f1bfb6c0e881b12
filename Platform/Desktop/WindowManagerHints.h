#pragma once

// What a floating panel asks of the X window manager beyond what the toolkit
// sets for a frameless window that stays on top.

#include <xcb/xcb.h>

namespace Platform {

// Asks the window manager to show `window` on every desktop and to leave it
// out of task bars, pagers and the window cycle, through the window's
// properties, which a window manager reads when the window is first mapped.
// Call before the window is first shown. Throws X11Unavailable when there is
// no display.
void keepOnAllDesktopsOutOfWindowLists(xcb_window_t window);

// Asks the same once `window` is mapped, through messages to the window
// manager, and keeps it above other windows: some window managers read the
// properties differently (xfwm4 takes every-desktop for a desktop number and
// puts the window, unmapped, on the last one) but all follow the messages.
// `mappedThrough` is the connection that mapped the window (the toolkit's):
// the messages reach the window manager after the window. Throws
// X11Unavailable when there is no display.
void keepOnAllDesktopsOutOfWindowListsOnceMapped(xcb_window_t window, xcb_connection_t* mappedThrough);

// Whether a compositing manager runs on the display's screen: only then do the
// transparent parts of a window show what lies below it. False when there is
// no display.
bool isCompositingActive();

} // namespace Platform
