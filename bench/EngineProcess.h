#pragma once

#include <map>
#include <string>
#include <vector>

namespace QelBench {

// One run of the program that does one engine's whole work in a process of
// its own: its wall time from just before it starts to just after it ends,
// and the "key=value" figures it printed.
struct EngineProcess {
    double seconds = 0;
    std::map<std::string, std::string> figures;

    // A printed figure as a number; std::out_of_range when it was not printed.
    double figure(const std::string& key) const { return std::stod(figures.at(key)); }
};

// Runs it with `arguments` (see bench/EngineRun). Throws std::runtime_error
// when it cannot start or does not end well.
EngineProcess runEngineProcess(const std::vector<std::string>& arguments);

} // namespace QelBench
