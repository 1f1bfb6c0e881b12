#include "Platform/Text/GlobMatching.h"

#include <fnmatch.h>

namespace Platform {

std::vector<std::string> matching(const std::vector<std::string>& names, const std::string& glob)
{
    std::vector<std::string> matches;
    for (const auto& name : names)
        if (fnmatch(glob.c_str(), name.c_str(), 0) == 0)
            matches.push_back(name);
    return matches;
}

} // namespace Platform
