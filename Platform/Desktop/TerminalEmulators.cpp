#include "Platform/Desktop/TerminalEmulators.h"

#include "Platform/Text/CaseMapping.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace Platform {

namespace {

// Window classes and instance names, in lower case, of terminal emulators in
// common use, known also where no desktop entry is installed for them.
// clang-format off
constexpr std::string_view commonTerminals[] = {
    "xterm", "uxterm", "urxvt", "rxvt", "rxvt-unicode", "eterm", "mlterm",
    "gnome-terminal", "gnome-terminal-server", "kgx", "org.gnome.console", "tilix", "terminator", "guake", "tilda",
    "konsole", "yakuake", "qterminal", "xfce4-terminal", "mate-terminal", "lxterminal", "sakura", "roxterm",
    "terminology", "cool-retro-term", "kitty", "alacritty", "foot", "footclient", "wezterm",
    "org.wezfurlong.wezterm", "ghostty", "com.mitchellh.ghostty", "st", "st-256color", "pterm",
};
// clang-format on

// The terminals' Control+Shift+V reaches the shell as a Control+V character;
// Emacs's Control+V scrolls.
constexpr std::string_view shiftInsertPasters[] = {"xterm",        "uxterm", "urxvt", "rxvt",
                                                   "rxvt-unicode", "pterm",  "emacs"};

bool namedAmong(const WindowApplicationNames& window, std::span<const std::string_view> names)
{
    const auto among = [&](const std::string& name) {
        return std::ranges::find(names, lowercased(name)) != names.end();
    };
    return among(window.className) || among(window.instance);
}

} // namespace

bool isTerminalEmulator(const WindowApplicationNames& window)
{
    if (namedAmong(window, commonTerminals))
        return true;
    const std::optional<DesktopEntry> entry = desktopEntryOfWindow(window);
    return entry && std::ranges::find(entry->categories, "TerminalEmulator") != entry->categories.end();
}

bool pastesWithShiftInsert(const WindowApplicationNames& window)
{
    return namedAmong(window, shiftInsertPasters);
}

} // namespace Platform
