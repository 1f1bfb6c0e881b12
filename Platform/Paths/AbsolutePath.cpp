#include "Platform/Paths/AbsolutePath.h"

#include "Platform/Paths/StandardPaths.h"

#include <filesystem>

namespace Platform {

namespace {

// "~" and "~/..." name the user's home, "~name/..." that user's home; an
// unknown user leaves the path as it is.
std::string expandingTilde(std::string_view path)
{
    if (!path.starts_with('~'))
        return std::string(path);
    size_t slash = path.find('/');
    std::string_view user = path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    auto home = user.empty() ? homeDirectory() : homeDirectory(std::string(user));
    if (!home)
        return std::string(path);
    // A home of "/" must not turn "~/x" into "//x".
    std::string folder = home->string();
    while (folder.ends_with('/'))
        folder.pop_back();
    if (rest.empty())
        return folder.empty() ? "/" : folder;
    return folder + std::string(rest);
}

} // namespace

std::string resolveAbsolutePath(std::string_view path)
{
    std::string expanded = expandingTilde(path);
    if (expanded.starts_with('/'))
        return expanded;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    std::string absolute = (folder / expanded).string();
    while (absolute.size() > 1 && absolute.ends_with('/'))
        absolute.pop_back();
    return absolute;
}

} // namespace Platform
