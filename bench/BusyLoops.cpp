#include "bench/BusyLoops.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace QelBench {

BusyLoops::BusyLoops(int count)
{
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child < 0)
            throw std::runtime_error("Cannot start a busy loop");
        if (child == 0)
            for (;;) // only this: a forked child of a threaded process may call nothing unsafe
                asm volatile("" ::: "memory");
        processes_.push_back(child);
    }
}

BusyLoops::~BusyLoops()
{
    for (const pid_t process : processes_) {
        kill(process, SIGKILL);
        waitpid(process, nullptr, 0);
    }
}

} // namespace QelBench
