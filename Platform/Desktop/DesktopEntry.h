#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// How an application names itself on one of its windows.
struct WindowApplicationNames {
    std::string instance;  // WM_CLASS, the instance name
    std::string className; // WM_CLASS, the class name
    // The desktop entry the window names (_GTK_APPLICATION_ID or
    // _KDE_NET_WM_DESKTOP_FILE), without ".desktop".
    std::optional<std::string> desktopEntryId = std::nullopt;
};

// What an application's desktop entry (a freedesktop .desktop file) says of
// it, as far as QEL asks.
struct DesktopEntry {
    std::vector<std::string> categories;       // Categories
    std::optional<std::string> startupWMClass; // StartupWMClass: the class its windows have
};

// The [Desktop Entry] group of the file at `path`; none when the file cannot
// be read or has no such group.
std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path& path);

// The desktop entry of the application whose window is named so, looked up in
// applications/ below the user's data folder, then below each system data
// folder, where the first of a name counts: the entry the window names, else
// the one whose StartupWMClass is the window's class or instance, else one
// named after the class or the instance. None when no entry fits. Reads the
// folders afresh on every call.
std::optional<DesktopEntry> desktopEntryOfWindow(const WindowApplicationNames& window);

} // namespace Platform
