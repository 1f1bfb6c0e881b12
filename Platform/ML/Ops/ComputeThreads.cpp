#include "Platform/ML/Ops/ComputeThreads.h"

#include "Platform/Concurrency/ProcessorCount.h"

#include <algorithm>
#include <atomic>

namespace Platform::ML {
namespace {

std::atomic<int> activeShares{0};
std::atomic<int> fixedThreads{0};

} // namespace

ComputeThreadShare::ComputeThreadShare()
{
    ++activeShares;
}

ComputeThreadShare::~ComputeThreadShare()
{
    --activeShares;
}

int computeThreads()
{
    if (const int fixed = fixedThreads.load(); fixed > 0)
        return fixed;
    static const int cores = processorCount();
    return std::max(1, cores / std::max(1, activeShares.load()));
}

void setComputeThreads(int threads)
{
    fixedThreads = std::max(0, threads);
}

} // namespace Platform::ML
