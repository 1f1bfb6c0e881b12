#pragma once

// Paths as a user types them ("~/models", "models/") made absolute.

#include <string>
#include <string_view>

namespace Platform {

// Expands a leading "~" or "~user" and makes a relative path absolute against the
// current working folder.
std::string resolveAbsolutePath(std::string_view path);

} // namespace Platform
