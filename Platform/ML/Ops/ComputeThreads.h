#pragma once

namespace Platform::ML {

// Shares the processor among the computations running at once: while n of
// them hold a share, each spreads its work over cores / n threads, so
// parallel transcriptions do not oversubscribe the machine.
class ComputeThreadShare {
public:
    ComputeThreadShare();
    ~ComputeThreadShare();
    ComputeThreadShare(const ComputeThreadShare&) = delete;
    ComputeThreadShare& operator=(const ComputeThreadShare&) = delete;
};

// The threads one computation may use for its parallel loops, matrix
// products included: the runtime's own pool does all the work, each BLAS
// call on the thread that makes it, and BLAS keeps no threads of its own.
int computeThreads();

// Fixes computeThreads() for benchmarks and tests that compare thread
// counts; 0 returns to the share. Nothing else, the environment included,
// changes how many threads the runtime uses.
void setComputeThreads(int threads);

} // namespace Platform::ML
