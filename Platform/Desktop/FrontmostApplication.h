#pragma once

#include <optional>
#include <string>

namespace Platform {

// The application that owns the active window, as the desktop names it.
struct FrontmostApplication {
    std::optional<std::string> displayName; // the user-facing name
    std::optional<std::string> identifier;  // the stable program identifier
    // A terminal emulator, known by its window class or its desktop entry.
    bool isTerminalEmulator = false;
    // It pastes the primary selection, with Shift+Insert, and not the
    // clipboard (xterm, urxvt, pterm).
    bool pastesOnlyPrimarySelection = false;
};

// The frontmost application, or none when there is no desktop session or no
// active window. On X11: the `_NET_ACTIVE_WINDOW` window's `WM_CLASS`, whose
// class is the display name and whose instance is the identifier, read over
// X11Connection::shared(), and its desktop entry (see TerminalEmulators.h).
// Safe to call from any thread; each call asks the display server and reads
// the desktop entries afresh.
std::optional<FrontmostApplication> frontmostApplication();

} // namespace Platform
