#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace Platform {

// The process on this machine that made `window` (or any other resource of
// the X server), as the server knows it through its X-Resource extension:
// the windows of one application, and those it reads the clipboard with,
// belong to its process even when it has several connections to the server.
// None when there is no display, the server lacks the extension, the window
// is gone, or its program runs on another machine. Any thread.
std::optional<pid_t> windowProcess(std::uint32_t window);

} // namespace Platform
