#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace Platform {

// What the scheduler tells of a process: whether it has been stopped (by
// SIGSTOP, or a debugger), and how long its threads together have so far
// been ready to run without getting a processor, which grows fast while the
// machine is too busy to run it. A process asleep in any wait is neither:
// its events may be handled by a thread other than the one it started with.
struct ProcessActivity {
    bool stopped = false;
    std::chrono::nanoseconds waitedForProcessor{0};
    bool operator==(const ProcessActivity&) const = default;
};

// None when the process is gone or its state cannot be read. Where the
// kernel keeps no scheduler statistics, waitedForProcessor stays 0. Any
// thread.
std::optional<ProcessActivity> processActivity(pid_t process);

} // namespace Platform
