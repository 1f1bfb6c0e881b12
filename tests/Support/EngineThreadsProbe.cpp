// qel-test-engine-threads LIBRARY MODEL: loads the engine library into this
// process as any program may, creates an engine from MODEL and transcribes
// with it, and prints the process's thread count at each stage: "own"
// (this program's threads), "loaded", "created", "peak" (the most seen
// while transcribing), "after" and "processors" (those the process may run
// on). Exit status 1 when a step fails.
#include "qel_core.h"

#include "Support/ThreadCount.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

int threadCount()
{
    return static_cast<int>(TestSupport::processThreadCount());
}

template <typename Function>
Function symbol(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

int fail(const char* what, const char* why)
{
    std::fprintf(stderr, "qel-test-engine-threads: %s: %s\n", what, why ? why : "no reason given");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage", "qel-test-engine-threads LIBRARY MODEL");
    // The watcher counts as this program's own; it starts before the first
    // count, with anything a sanitizer starts beside a program's first thread.
    std::atomic<bool> watching{false}, done{false};
    std::atomic<int> peak{0};
    std::thread watcher([&] {
        while (!done) {
            if (watching)
                peak = std::max(peak.load(), threadCount());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int own = threadCount();

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail("dlopen", dlerror());
    const int loaded = threadCount();
    const auto create = symbol<decltype(&qel_engine_new)>(library, "qel_engine_new");
    const auto transcribe = symbol<decltype(&qel_engine_transcribe)>(library, "qel_engine_transcribe");
    const auto release = symbol<decltype(&qel_string_free)>(library, "qel_string_free");
    const auto destroy = symbol<decltype(&qel_engine_free)>(library, "qel_engine_free");
    const auto lastError = symbol<decltype(&qel_last_error)>(library, "qel_last_error");
    if (!create || !transcribe || !release || !destroy || !lastError)
        return fail("dlsym", dlerror());

    qel_engine* engine = create(argv[2], "auto");
    if (!engine)
        return fail("qel_engine_new", lastError());
    const int created = threadCount();

    // A few seconds of a gliding tone: a whole window through the encoder and
    // a few tokens through the decoder.
    std::vector<float> samples(3 * 16000);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        samples[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * (200.0 + 300.0 * t) * t));
    }
    watching = true;
    char* text = transcribe(engine, samples.data(), static_cast<int64_t>(samples.size()));
    watching = false;
    if (!text)
        return fail("qel_engine_transcribe", lastError());
    release(text);
    const int after = threadCount();
    destroy(engine);
    done = true;
    watcher.join();

    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(0, sizeof processors, &processors);
    std::printf("own %d loaded %d created %d peak %d after %d processors %d\n", own, loaded, created, peak.load(),
                after, CPU_COUNT(&processors));
    return 0;
}
