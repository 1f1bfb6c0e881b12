#include "bench/EngineProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <sys/wait.h>

namespace QelBench {

EngineProcess runEngineProcess(const std::vector<std::string>& arguments)
{
    std::string command = "exec '" QEL_ENGINE_RUN "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    EngineProcess run;
    const auto start = std::chrono::steady_clock::now();
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        throw std::runtime_error("Cannot start " + command);
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        output.append(buffer, read);
    const int status = pclose(child);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command + " failed");
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            run.figures[line.substr(0, equals)] = line.substr(equals + 1);
        at = end + 1;
    }
    return run;
}

} // namespace QelBench
