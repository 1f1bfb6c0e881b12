#include "Platform/Desktop/DesktopEntry.h"

#include "Platform/Files/ReadFile.h"
#include "Platform/Paths/StandardPaths.h"
#include "Platform/Text/CaseMapping.h"

#include <string_view>
#include <system_error>

namespace Platform {

namespace {

namespace fs = std::filesystem;

// Desktop entries are a few kilobytes; a file far larger is no entry and is
// not read.
constexpr std::uint64_t largestEntry = 1 << 20;

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r";
    const std::size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

std::vector<std::string> listItems(std::string_view value)
{
    std::vector<std::string> items;
    while (!value.empty()) {
        const std::size_t end = std::min(value.find(';'), value.size());
        if (const std::string_view item = trimmed(value.substr(0, end)); !item.empty())
            items.emplace_back(item);
        value.remove_prefix(std::min(end + 1, value.size()));
    }
    return items;
}

// The file's bytes, none when it cannot be read or is too large for an entry.
std::optional<std::string> entryText(const fs::path& path)
{
    try {
        const RegularFile file(path);
        if (file.size() > largestEntry)
            return std::nullopt;
        return file.readAll();
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text)
{
    std::optional<DesktopEntry> entry;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trimmed(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.starts_with('[')) {
            if (entry)
                break; // the group has ended; actions and the like follow
            if (line == "[Desktop Entry]")
                entry.emplace();
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!entry || line.starts_with('#') || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Categories")
            entry->categories = listItems(value);
        else if (key == "StartupWMClass" && !value.empty())
            entry->startupWMClass = std::string(value);
    }
    return entry;
}

std::vector<fs::path> applicationFolders()
{
    std::vector<fs::path> folders{applicationSupportDirectory() / "applications"};
    for (const fs::path& dataFolder : systemDataDirectories())
        folders.push_back(dataFolder / "applications");
    return folders;
}

// The entry of that name (a desktop file id without ".desktop") in the first
// folder that has one.
std::optional<DesktopEntry> entryNamed(const std::vector<fs::path>& folders, std::string_view name)
{
    // The name may come from another program's window: it must not lead out
    // of the folders.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    for (const fs::path& folder : folders) {
        std::error_code error;
        const fs::path path = folder / (std::string(name) + ".desktop");
        if (fs::is_regular_file(path, error))
            return readDesktopEntry(path);
    }
    return std::nullopt;
}

std::optional<DesktopEntry> entryMappingClass(const std::vector<fs::path>& folders,
                                              const WindowApplicationNames& window)
{
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (fs::directory_iterator file(folder, error), end; !error && file != end; file.increment(error)) {
            if (file->path().extension() != ".desktop")
                continue;
            // Most entries name no window class; those are not parsed.
            const std::optional<std::string> text = entryText(file->path());
            if (!text || text->find("StartupWMClass") == std::string::npos)
                continue;
            const std::optional<DesktopEntry> entry = parseDesktopEntry(*text);
            if (entry && entry->startupWMClass &&
                (*entry->startupWMClass == window.className || *entry->startupWMClass == window.instance))
                return entry;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const fs::path& path)
{
    const std::optional<std::string> text = entryText(path);
    return text ? parseDesktopEntry(*text) : std::nullopt;
}

std::optional<DesktopEntry> desktopEntryOfWindow(const WindowApplicationNames& window)
{
    const std::vector<fs::path> folders = applicationFolders();
    if (window.desktopEntryId)
        if (auto entry = entryNamed(folders, *window.desktopEntryId))
            return entry;
    if (auto entry = entryMappingClass(folders, window))
        return entry;
    for (const std::string& name : {window.className, lowercased(window.className), window.instance})
        if (auto entry = entryNamed(folders, name))
            return entry;
    return std::nullopt;
}

} // namespace Platform
