#pragma once

// The threads this process has now, for tests of what starts threads.

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace TestSupport {

inline std::size_t processThreadCount()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

} // namespace TestSupport
