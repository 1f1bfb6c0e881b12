#include "Platform/ML/Ops/ComputeLibraries.h"
#include "Support/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

using Platform::ML::blas;

// The threaded OpenBLAS starts a thread for each processor when it is
// loaded, and its threads spin while the process goes on loading.
TEST(ComputeLibraries, LoadingBlasStartsNoThread)
{
    const size_t before = TestSupport::processThreadCount();
    blas();
    EXPECT_EQ(TestSupport::processThreadCount(), before);
}

// A BLAS build that hands one working buffer to callers on several threads
// at once gets some of their products wrong, now and then: the tiles of a
// product, the heads of attention and the pieces of a mel spectrogram all
// call it from several threads. Shapes of those calls, each thread running
// them in turn.
TEST(ComputeLibraries, BlasCallsFromManyThreadsAtOnceGiveOneThreadsResults)
{
    std::vector<float> a(1 << 20), b(1 << 20);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
        b[i] = static_cast<float>(std::cos(0.11 * static_cast<double>(i)));
    }
    const struct {
        int rows, columns, depth;
    } shapes[] = {{100, 1500, 16}, {100, 64, 64}, {1, 1500, 64}, {80, 64, 201}};
    const auto& library = blas();
    const auto multiply = [&](const auto& shape, std::vector<float>& out) {
        out.resize(static_cast<size_t>(shape.rows) * shape.columns);
        library.sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, shape.rows, shape.columns, shape.depth, 1.0f, a.data(),
                      512, b.data(), 512, 0.0f, out.data(), shape.columns);
    };
    std::vector<std::vector<float>> expected(std::size(shapes));
    for (size_t s = 0; s < std::size(shapes); ++s)
        multiply(shapes[s], expected[s]);
    std::atomic<int> wrong{0};
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                std::vector<float> out;
                for (size_t i = 0; i < 1000; ++i) {
                    const size_t s = (t + i) % std::size(shapes);
                    multiply(shapes[s], out);
                    wrong += out != expected[s];
                }
            });
    }
    EXPECT_EQ(wrong, 0);
}
