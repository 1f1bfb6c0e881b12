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

// The window that key presses go to now (the X input focus): the active window
// or one inside it. None when there is no desktop session, or no window has
// the focus (the keys then go to the window below the pointer, or nowhere).
// Any thread.
std::optional<std::uint32_t> focusWindow();

} // namespace Platform
