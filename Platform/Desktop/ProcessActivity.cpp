#include "Platform/Desktop/ProcessActivity.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace Platform {

std::optional<ProcessActivity> processActivity(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::optional<char> state;
    std::optional<std::uint64_t> waits;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:")) {
            const std::size_t letter = line.find_first_not_of(" \t", 6);
            if (letter != std::string::npos)
                state = line[letter];
        } else if (line.starts_with("voluntary_ctxt_switches:")) {
            try {
                waits = std::stoull(line.substr(24));
            } catch (const std::logic_error&) {
                return std::nullopt;
            }
        }
    }
    if (!state || !waits)
        return std::nullopt;
    // S: asleep, interruptibly, as a program in its event loop is; I: idle.
    return ProcessActivity{.waiting = *state == 'S' || *state == 'I', .waits = *waits};
}

} // namespace Platform
