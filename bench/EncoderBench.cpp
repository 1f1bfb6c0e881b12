// The audio encoder on tiny- and base-sized random models: one window at each
// thread count, quiet and beside two busy loops on the same processors; its
// products against the best rate one thread reaches; and how steady ten
// windows in a row are on all cores.
#include "bench/BenchModels.h"
#include "bench/BusyLoops.h"

#include "Platform/ML/Ops/ComputeLibraries.h"
#include "Platform/ML/Ops/ComputeThreads.h"
#include "Platform/ML/Ops/Kernels.h"
#include "Platform/ML/Whisper/WhisperEncoder.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace QelBench {
namespace {

using namespace Platform::ML;

void BM_EncoderWindow(benchmark::State& state)
{
    const auto& model = benchModel(sizeArgument(state));
    setComputeThreads(threadsArgument(state));
    const auto mel = benchMel(model);
    std::vector<float> out(static_cast<size_t>(model.hparams.nAudioCtx) * model.hparams.nAudioState);
    WhisperEncoder encoder(model);
    encoder.encode(mel.data(), out.data());
    const BusyLoops busy(busyLoopsArgument(state));
    for (auto _ : state) {
        encoder.encode(mel.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["GFLOPS"] = benchmark::Counter(
        encoderFlops(model.hparams) * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
    setComputeThreads(0);
}

BENCHMARK(BM_EncoderWindow)->Apply(sizesThreadsAndBusyLoops);

// Every matrix product of one encoder window, the convolutions' included, as
// the encoder runs them.
class EncoderProducts {
public:
    explicit EncoderProducts(const WhisperModel& model)
    {
        const auto& hp = model.hparams;
        const int positions = hp.nAudioCtx;
        add(model.encoder.conv1, 2 * positions);
        add(model.encoder.conv2, positions);
        for (const auto& block : model.encoder.blocks)
            for (const Linear* layer :
                 {&block.attn.query, &block.attn.key, &block.attn.value, &block.attn.out, &block.mlp0, &block.mlp2})
                add(*layer, positions);
        std::size_t largest = 0;
        for (const auto& product : products_)
            largest = std::max(largest, static_cast<std::size_t>(product.rows) *
                                            std::max(product.layer->in(), product.layer->out()));
        in_.assign(largest, 0.25f);
        out_.resize(largest);
    }

    double flops() const { return flops_; }

    // Through the runtime's products, on computeThreads() threads.
    void run()
    {
        for (const auto& product : products_)
            applyLinear(*product.layer, in_.data(), product.rows, out_.data());
    }

    // Through one BLAS call each, on this thread, with weights widened to
    // floats beforehand: the rate BLAS itself reaches.
    void runThroughBlas()
    {
        if (widened_.empty())
            for (const auto& product : products_) {
                widened_.emplace_back(static_cast<std::size_t>(product.layer->out()) * product.layer->in());
                product.layer->weight.widenRows(0, product.layer->out(), widened_.back().data());
            }
        const auto multiply = blas().sgemm;
        for (std::size_t p = 0; p < products_.size(); ++p) {
            const auto& product = products_[p];
            const int inputs = product.layer->in(), outputs = product.layer->out();
            multiply(CblasRowMajor, CblasNoTrans, CblasTrans, product.rows, outputs, inputs, 1.0f, in_.data(), inputs,
                     widened_[p].data(), inputs, 0.0f, out_.data(), outputs);
        }
    }

private:
    struct Product {
        const Linear* layer;
        int rows;
    };

    void add(const Linear& layer, int rows)
    {
        products_.push_back({&layer, rows});
        flops_ += 2.0 * rows * layer.in() * layer.out();
    }

    std::vector<Product> products_;
    std::vector<float> in_, out_;
    std::vector<std::vector<float>> widened_;
    double flops_ = 0;
};

template <typename Work>
double bestSeconds(int rounds, Work work)
{
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The best rate, in GFLOPS, that one thread reaches on a window's products,
// through the runtime's own kernels or BLAS, whichever is faster; measured
// once per process and model size, on a quiet machine.
double bestSingleThreadRate(ModelSize size, EncoderProducts& products)
{
    static std::mutex mutex;
    static std::map<ModelSize, double> rates;
    std::lock_guard lock(mutex);
    if (const auto found = rates.find(size); found != rates.end())
        return found->second;
    setComputeThreads(1);
    products.run();
    const double runtime = bestSeconds(3, [&] { products.run(); });
    products.runThroughBlas();
    const double library = bestSeconds(3, [&] { products.runThroughBlas(); });
    return rates[size] = products.flops() / std::min(runtime, library) / 1e9;
}

// The window's products at each thread count: "GFLOPS" beside the best rate
// one thread reaches ("tile_GFLOPS") times the threads; "efficiency" is the
// one over the other.
void BM_EncoderProductsAgainstOneThread(benchmark::State& state)
{
    const ModelSize size = sizeArgument(state);
    const int threads = threadsArgument(state);
    EncoderProducts products(benchModel(size));
    const double best = bestSingleThreadRate(size, products);
    setComputeThreads(threads);
    products.run();
    const BusyLoops busy(busyLoopsArgument(state));
    for (auto _ : state)
        products.run();
    const double rate = products.flops() * static_cast<double>(state.iterations()) / 1e9;
    state.counters["GFLOPS"] = benchmark::Counter(rate, benchmark::Counter::kIsRate);
    state.counters["tile_GFLOPS"] = best;
    state.counters["efficiency"] = benchmark::Counter(rate / (best * threads), benchmark::Counter::kIsRate);
    setComputeThreads(0);
}

BENCHMARK(BM_EncoderProductsAgainstOneThread)->Apply(sizesThreadsAndBusyLoops);

// Ten windows one after another on every core, after one to warm up: their
// median, and the slowest over the fastest. A core that runs slow for a while
// should cost a little, not stall a whole product.
void BM_EncoderSteadiness(benchmark::State& state)
{
    constexpr int kWindows = 10;
    const auto& model = benchModel(sizeArgument(state));
    setComputeThreads(allThreads());
    const auto mel = benchMel(model);
    std::vector<float> out(static_cast<size_t>(model.hparams.nAudioCtx) * model.hparams.nAudioState);
    WhisperEncoder encoder(model);
    encoder.encode(mel.data(), out.data());
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (int window = 0; window < kWindows; ++window) {
            const auto start = std::chrono::steady_clock::now();
            encoder.encode(mel.data(), out.data());
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["min_ms"] = milliseconds.front();
    state.counters["max_ms"] = milliseconds.back();
    state.counters["spread"] = milliseconds.back() / milliseconds.front();
    setComputeThreads(0);
}

BENCHMARK(BM_EncoderSteadiness)
    ->Arg(static_cast<int>(ModelSize::Tiny))
    ->Arg(static_cast<int>(ModelSize::Base))
    ->ArgName("base")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace QelBench
