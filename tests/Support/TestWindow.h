#pragma once

#include <xcb/xcb.h>

#include <string>

namespace TestSupport {

// Asks the window manager to make `window` the active window, as a task bar
// would (_NET_ACTIVE_WINDOW).
void activateWindow(xcb_window_t window);

// Asks the window manager to minimize (iconify) `window`, as a click on its
// minimize button would.
void minimizeWindow(xcb_window_t window);

// A plain X window on the shared connection, shown at creation and destroyed
// with the object, whose WM_CLASS is `instance` and `className`.
// Holds the display (a server grab) on the shared connection, which the
// queries and synthetic keys of this process use too: the window manager
// moves the focus back from PointerRoot or None as soon as it sees it there.
class DisplayHeld {
public:
    DisplayHeld();
    ~DisplayHeld();
    DisplayHeld(const DisplayHeld&) = delete;
    DisplayHeld& operator=(const DisplayHeld&) = delete;
};

class TestWindow {
public:
    TestWindow(const std::string& instance, const std::string& className);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    xcb_window_t id() const { return window_; }

    void activate() const { activateWindow(window_); }

private:
    xcb_window_t window_;
};

} // namespace TestSupport
