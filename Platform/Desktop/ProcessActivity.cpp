#include "Platform/Desktop/ProcessActivity.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace Platform {

namespace {

// The state letter of /proc/PID/status: T is stopped by a signal, t by a
// debugger.
std::optional<char> stateOf(const std::string& folder)
{
    std::ifstream status(folder + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:")) {
            const std::size_t letter = line.find_first_not_of(" \t", 6);
            if (letter != std::string::npos)
                return line[letter];
        }
    return std::nullopt;
}

// The second figure of a thread's schedstat: nanoseconds spent ready to run
// on a run queue.
std::chrono::nanoseconds waitedForProcessor(const std::filesystem::path& thread)
{
    std::ifstream schedstat(thread / "schedstat");
    unsigned long long onProcessor = 0;
    unsigned long long waited = 0;
    if (!(schedstat >> onProcessor >> waited))
        return {};
    return std::chrono::nanoseconds(waited);
}

} // namespace

std::optional<ProcessActivity> processActivity(pid_t process)
{
    const std::string folder = "/proc/" + std::to_string(process);
    const std::optional<char> state = stateOf(folder);
    if (!state || *state == 'Z' || *state == 'X')
        return std::nullopt;
    ProcessActivity activity{.stopped = *state == 'T' || *state == 't'};
    // Threads come and go while they are read.
    std::error_code error;
    for (std::filesystem::directory_iterator thread(folder + "/task", error), end; !error && thread != end;
         thread.increment(error))
        activity.waitedForProcessor += waitedForProcessor(thread->path());
    return activity;
}

} // namespace Platform
