#pragma once

#include "Platform/Desktop/DesktopEntry.h"

namespace Platform {

// Whether the application that owns a window so named is a terminal emulator:
// its window class or instance is that of a common one (xterm, urxvt,
// gnome-terminal, konsole, kitty, foot, tilix, wezterm, st, terminator, ...),
// or its desktop entry puts it in the TerminalEmulator category.
bool isTerminalEmulator(const WindowApplicationNames& window);

// Whether that application's paste key, Shift+Insert, reads the X primary
// selection rather than the clipboard, which its default keys never paste:
// xterm, the rxvt family and PuTTY's pterm.
bool pastesOnlyPrimarySelection(const WindowApplicationNames& window);

} // namespace Platform
