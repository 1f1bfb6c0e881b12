#pragma once

// Runs a piece of a test in a forked child and watches how far the child's
// resident memory grows while it runs: the most it grew, and a stop by
// SIGKILL once it grows past a limit, so that a fault that would take
// gigabytes fails the test instead of the machine. Growth, not the whole,
// because a test process under the sanitizers already holds hundreds of
// megabytes.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace TestSupport {

struct ChildMemory {
    int status = 0;                  // as waitpid gives it
    std::size_t peakGrowthBytes = 0; // by the kernel's high-water mark; unknown when stopped
    bool stoppedAtLimit = false;
};

// The process's resident memory now ("VmRSS") or at its most ("VmHWM").
inline std::size_t residentBytes(const std::string& process, const std::string& field = "VmRSS:")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string name;
    std::size_t kibibytes = 0;
    while (status >> name) {
        if (name == field && status >> kibibytes)
            return kibibytes * 1024;
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// `body` runs in the child, whose exit code is what it returns.
inline ChildMemory runInChildWatchingMemory(std::size_t limitBytes, const std::function<int()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        // What the child starts with, then the most it held.
        std::size_t figures[2] = {residentBytes("self"), 0};
        [[maybe_unused]] ssize_t written = write(channel[1], &figures[0], sizeof figures[0]);
        const int code = body();
        figures[1] = residentBytes("self", "VmHWM:");
        written = write(channel[1], &figures[1], sizeof figures[1]);
        _exit(code);
    }
    close(channel[1]);
    std::size_t start = 0;
    ChildMemory outcome;
    if (read(channel[0], &start, sizeof start) == sizeof start) {
        while (waitpid(child, &outcome.status, WNOHANG) == 0) {
            if (!outcome.stoppedAtLimit && residentBytes(std::to_string(child)) > start + limitBytes) {
                kill(child, SIGKILL);
                outcome.stoppedAtLimit = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        waitpid(child, &outcome.status, 0);
    }
    std::size_t peak = 0;
    if (read(channel[0], &peak, sizeof peak) == sizeof peak && peak > start)
        outcome.peakGrowthBytes = peak - start;
    close(channel[0]);
    return outcome;
}

} // namespace TestSupport
