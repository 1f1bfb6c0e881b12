// What one look at another process costs the thread that makes it: while a
// pasted text is held for a window that cannot be pinged, the main thread
// looks at the window's process ten times a second. A program of a few
// threads beside one of 3,000, asleep as most of a large program's are.
#include "Platform/Desktop/ProcessActivity.h"
#include "bench/ProcessTime.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace QelBench {
namespace {

// A child process whose first thread and `threads` others sleep until it is
// destroyed.
class SleepingThreads {
public:
    explicit SleepingThreads(int threads)
    {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("Cannot make a pipe");
        child_ = fork();
        if (child_ < 0)
            throw std::runtime_error("Cannot start the sleeping process");
        if (child_ == 0) {
            // glibc's fork leaves the child's allocator usable, and the
            // benchmarks run on one thread.
            pthread_attr_t small;
            pthread_attr_init(&small);
            pthread_attr_setstacksize(&small, 64 * 1024);
            for (int i = 0; i < threads; ++i) {
                pthread_t thread;
                pthread_create(
                    &thread, &small,
                    [](void*) -> void* {
                        for (;;)
                            pause();
                    },
                    nullptr);
            }
            const char done = 1;
            (void)!write(ready[1], &done, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char done = 0;
        const bool started = read(ready[0], &done, 1) == 1;
        close(ready[0]);
        if (!started)
            throw std::runtime_error("The sleeping process did not start");
    }
    ~SleepingThreads()
    {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    SleepingThreads(const SleepingThreads&) = delete;
    SleepingThreads& operator=(const SleepingThreads&) = delete;

    pid_t pid() const { return child_; }

private:
    pid_t child_ = -1;
};

// The share of a core that looking ten times a second takes, in percent.
void BM_LookAtProcess(benchmark::State& state)
{
    const SleepingThreads process(static_cast<int>(state.range(0)));
    const double startedAt = threadCPUSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::processActivity(process.pid()));
    const double perLook = (threadCPUSeconds() - startedAt) / static_cast<double>(state.iterations());
    state.counters["coreShareAt10PerSecond%"] = perLook * 10 * 100;
}
BENCHMARK(BM_LookAtProcess)->ArgName("threads")->Arg(4)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace QelBench
