#pragma once

// Shell patterns ("*whisper*") over lists of names.

#include <string>
#include <vector>

namespace Platform {

// The names that the shell pattern `glob` matches (fnmatch without flags:
// case-sensitive, "*" and "?" also match "/"), in their order.
std::vector<std::string> matching(const std::vector<std::string>& names, const std::string& glob);

} // namespace Platform
