#pragma once

// Driving a running qel program from outside, as a desktop does: its toggle
// signal on the session bus, and the lines of its debug log.

#include "Support/Waiting.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace TestSupport {

// Posts the toggle signal a desktop's shortcut sends; whether it was sent.
bool postQelToggle();

// Waits until the debug log at `log` holds a line whose message begins with
// `line`; whether it came in time.
bool waitForLogLine(const std::filesystem::path& log, const std::string& line,
                    std::chrono::milliseconds limit = defaultWaitLimit);

} // namespace TestSupport
