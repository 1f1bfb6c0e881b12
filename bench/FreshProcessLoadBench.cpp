// Loading a model in a fresh process, start-up and exit included, beside a
// process that only reads the same files into fresh memory, while another
// process keeps a processor busy: the ggml file through the engine library,
// and the model folders it converts into through the folder loader. Pairs of
// runs take turns, so that a machine whose speed drifts slows both alike.
#include "bench/BenchModels.h"
#include "bench/BusyLoops.h"
#include "bench/ProcessTime.h"

#include "Platform/CoreML/MLMultiArrayDataType.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace QelBench {
namespace {

constexpr int kPairs = 15;

struct Run {
    double seconds = 0;
    double systemSeconds = 0;
};

// Runs `program` with `argument` to its end, its output thrown away.
Run runProcess(const char* program, const std::string& argument)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error(std::string("Cannot start ") + program);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(program) + " " + argument + " failed");
    return {seconds, secondsOf(usage.ru_stime)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "ratio": the median of the pairs' load / read times; "slowest_ratio": the
// slowest load over the slowest read; "load_sys_s": the median system time
// of a load, "max_load_sys_s" the most.
void measurePairs(benchmark::State& state, const char* loader, const std::string& model)
{
    const BusyLoops neighbour(1);
    runProcess(loader, model);
    runProcess(QEL_FILE_READ, model);
    std::vector<double> loads, reads, ratios, system;
    for (auto _ : state)
        for (int pair = 0; pair < kPairs; ++pair) {
            const Run load = runProcess(loader, model);
            const Run read = runProcess(QEL_FILE_READ, model);
            loads.push_back(load.seconds);
            reads.push_back(read.seconds);
            ratios.push_back(load.seconds / read.seconds);
            system.push_back(load.systemSeconds);
        }
    state.counters["load_ms"] = 1000 * median(loads);
    state.counters["read_ms"] = 1000 * median(reads);
    state.counters["ratio"] = median(ratios);
    state.counters["slowest_ratio"] =
        *std::max_element(loads.begin(), loads.end()) / *std::max_element(reads.begin(), reads.end());
    state.counters["load_sys_s"] = median(system);
    state.counters["max_load_sys_s"] = *std::max_element(system.begin(), system.end());
}

void BM_FreshProcessLoad(benchmark::State& state)
{
    const ModelSize size = sizeArgument(state);
    if (state.range(1) == 0)
        measurePairs(state, QEL_ENGINE_LOAD, benchModelFile(size).string());
    else
        measurePairs(state, QEL_FOLDER_LOAD,
                     benchFolders(size, Platform::CoreML::MLMultiArrayDataType::float16).string());
}

BENCHMARK(BM_FreshProcessLoad)
    ->ArgsProduct({{static_cast<int>(ModelSize::Tiny), static_cast<int>(ModelSize::Base)}, {0, 1}})
    ->ArgNames({"base", "folders"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace QelBench
