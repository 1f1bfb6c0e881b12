#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace Platform {

// What the scheduler tells of a process at one look: whether it is stopped
// (by SIGSTOP, or a debugger), how much processor time all its threads
// together have had so far, and which of its first threads are ready to run
// (running, or waiting for a processor). A process asleep in any wait is
// neither stopped nor ready: its events may be handled by a thread other than
// the one it started with, which may even have exited.
struct ProcessActivity {
    // How many of its threads a look reads the state of, the first in the
    // kernel's order (the one it started with, then the oldest): enough for
    // the event thread of most programs (a Java program's comes after some
    // thirty of the virtual machine's own), while a look at a program of
    // thousands of threads costs no more than at one of these.
    static constexpr std::size_t threadsLookedAt = 64;

    bool stopped = false;
    std::chrono::nanoseconds processorTime{0};
    std::vector<pid_t> readyThreads;
    bool operator==(const ProcessActivity&) const = default;
};

// None when the process is gone (all its threads have exited) or its state
// cannot be read. Any thread.
std::optional<ProcessActivity> processActivity(pid_t process);

// Whether a process looked at `before` and `interval` later `after` ran
// meanwhile, as far as the scheduler tells: it is not stopped, nor starved,
// that is wanting a processor all along (one of its threads was ready to run
// at both looks) while getting almost none. Threads busy on processors they
// share with others wait too, but they get their share, and the thread
// handling the program's events may be idle beside them.
bool ranBetween(const ProcessActivity& before, const ProcessActivity& after, std::chrono::nanoseconds interval);

} // namespace Platform
