#pragma once

// Other processes that keep the processors busy while a benchmark runs, as
// the other programs on a user's machine do.

#include <sys/types.h>
#include <vector>

namespace QelBench {

// `count` processes, each spinning on one processor, on the processors this
// process may run on, until it is destroyed.
class BusyLoops {
public:
    explicit BusyLoops(int count);
    ~BusyLoops();
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> processes_;
};

} // namespace QelBench
