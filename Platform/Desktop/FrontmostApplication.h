#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// The application that owns the active window, as the desktop names it.
struct FrontmostApplication {
    std::optional<std::string> displayName; // the user-facing name
    std::optional<std::string> identifier;  // the stable program identifier
    // A terminal emulator, known by its window class or its desktop entry.
    bool isTerminalEmulator = false;
    // Its paste key is Shift+Insert, which reads the primary selection
    // (xterm, urxvt, pterm) or either selection (Emacs).
    bool pastesWithShiftInsert = false;
};

// The frontmost application, or none when there is no desktop session or no
// active window. On X11: the `_NET_ACTIVE_WINDOW` window's `WM_CLASS`, whose
// class is the display name and whose instance is the identifier, read over
// X11Connection::shared(), and its desktop entry (see TerminalEmulators.h).
// Safe to call from any thread; each call asks the display server and reads
// the desktop entries afresh.
std::optional<FrontmostApplication> frontmostApplication();

// The active window, the one the keyboard's input goes to, as the window
// manager names it (`_NET_ACTIVE_WINDOW` on X11); none when there is no
// desktop session or no active window. Any thread.
std::optional<std::uint32_t> activeWindow();

class X11Connection;

// The window a key pressed now reaches: the X input focus window; but while
// the focus is PointerRoot or the root window, the server sends keys to the
// window under the pointer, so then the deepest viewable window there. None
// when there is no desktop session, the focus is None, or the key would reach
// the root itself (the pointer is over no window). Any thread.
std::optional<std::uint32_t> focusWindow();
// The same asked over `connection`: 0 (None) when a key reaches no window;
// none when the server did not answer.
std::optional<std::uint32_t> focusWindowOf(const X11Connection& connection);

// The window of `window`'s application that sits right below the root: the
// window manager's frame around it, or the window itself; the same for every
// window inside it, which an application may move the focus between. None
// when the window is gone or the server did not answer. Any thread.
std::optional<std::uint32_t> topLevelWindowOf(const X11Connection& connection, std::uint32_t window);
// topLevelWindowOf() asked over X11Connection::shared(): none also where
// there is no desktop session. Any thread.
std::optional<std::uint32_t> applicationWindowOf(std::uint32_t window);
// Whether two windows are one application window, or lie inside one (see
// topLevelWindowOf()); true where there is no desktop session to tell. Any
// thread.
bool sameApplicationWindow(std::uint32_t window, std::uint32_t other);

// Whether a key that reaches `window` reaches an application: not when it is
// the root window or a window of the window manager's own (Openbox, for one,
// gives the focus to such a window when the focused window closes). True when
// the window manager, or the process that made either window, cannot be told.
// Any thread.
bool isApplicationWindow(std::uint32_t window);

} // namespace Platform
