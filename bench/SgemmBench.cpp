// BLAS single-precision matrix product throughput on one thread, as the
// runtime calls it: each call runs on the thread that makes it.
#include "Platform/ML/Ops/ComputeLibraries.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Shapes of the base-sized encoder: 1500 frames, width 512, MLP 2048.
void BM_Sgemm(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const int k = static_cast<int>(state.range(2));
    std::vector<float> a(static_cast<size_t>(m) * k, 0.5f);
    std::vector<float> b(static_cast<size_t>(k) * n, 0.25f);
    std::vector<float> c(static_cast<size_t>(m) * n);
    const auto multiply = Platform::ML::blas().sgemm;
    for (auto _ : state) {
        multiply(CblasRowMajor, CblasNoTrans, CblasTrans, m, n, k, 1.0f, a.data(), k, b.data(), k, 0.0f, c.data(), n);
        benchmark::DoNotOptimize(c.data());
    }
    state.counters["GFLOPS"] = benchmark::Counter(2.0 * m * n * k * static_cast<double>(state.iterations()) / 1e9,
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Sgemm)
    ->Args({1500, 512, 512})
    ->Args({1500, 2048, 512})
    ->Args({1500, 512, 2048})
    ->ArgNames({"m", "n", "k"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
