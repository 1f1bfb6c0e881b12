#pragma once

#include "Platform/Desktop/DesktopEntry.h"

namespace Platform {

// Whether the application that owns a window so named is a terminal emulator:
// its window class or instance is that of a common one (xterm, urxvt,
// gnome-terminal, konsole, kitty, foot, tilix, wezterm, st, terminator, ...),
// or its desktop entry puts it in the TerminalEmulator category.
bool isTerminalEmulator(const WindowApplicationNames& window);

// Whether that application pastes with Shift+Insert and not with the
// Control keys: xterm, the rxvt family and PuTTY's pterm, whose Shift+Insert
// reads the X primary selection and which never paste the clipboard, and
// Emacs, whose Control+V scrolls and whose Shift+Insert yanks the clipboard
// or the primary selection, whichever changed last.
bool pastesWithShiftInsert(const WindowApplicationNames& window);

} // namespace Platform
