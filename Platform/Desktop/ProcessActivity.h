#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace Platform {

// What the scheduler tells of a process's main thread, where a program's
// window handles its events.
struct ProcessActivity {
    // Asleep until something happens, as a program idle in its event loop is;
    // not running, waiting for a processor, or stopped.
    bool waiting = false;
    // How often it has gone to wait so far.
    std::uint64_t waits = 0;
    bool operator==(const ProcessActivity&) const = default;
};

// None when the process is gone or its state cannot be read. Any thread.
std::optional<ProcessActivity> processActivity(pid_t process);

} // namespace Platform
