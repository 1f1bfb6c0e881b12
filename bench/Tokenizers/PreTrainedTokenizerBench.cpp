// Encoding and decoding 100 KB of English with the English test tokenizer
// (built from GPT-2's files) and the published tokenizer files that
// scripts/fetch-tokenizer-files fetches: words from a short list, licence
// prose, and words no model has seen (each then takes the merge loop); one
// thread against four on one tokenizer, paired in each iteration, and eight
// threads; encoding with and without gemma3's added tokens; and building
// gemma3's tokenizer beside only parsing its file, with the peak memory that
// building takes above the file. Files that are absent are skipped.
#include "bench/ProcessStatus.h"
#include "bench/ProcessTime.h"
#include "bench/Tokenizers/EnglishText.h"
#include "tools/TestTokenizer/TestTokenizer.h"

#include "Hub/Config/YYJSONParser.h"
#include "Platform/Files/ReadFile.h"
#include "Tokenizers/PreTrainedTokenizer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tokenizers::PreTrainedTokenizer;

const fs::path& testTokenizerFolder()
{
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / "qel-bench-test-tokenizer";
        QelTools::writeFetchedTestTokenizer(made);
        return made;
    }();
    return folder;
}

fs::path folderOf(const std::string& name)
{
    return name == "test" ? testTokenizerFolder() : QelTools::tokenizerFilesFolder() / name;
}

Hub::Config fileConfig(const fs::path& file)
{
    return Hub::YYJSONParser::parseToConfig(Platform::readFile(file));
}

// The data without its added tokens, for "gemma3-plain".
Hub::Config withoutAddedTokens(const Hub::Config& data)
{
    Hub::Config::Dictionary entries = data.dictionary(Hub::Config::Dictionary{});
    entries.erase(Hub::BinaryDistinctString("added_tokens"));
    return Hub::Config(std::move(entries));
}

// Built once per key; "gemma3-plain" is gemma3 without its added tokens, and
// a key with a second part ("llama3#unseen") is one more tokenizer of the
// name's files, whose remembered words nothing else touches.
const PreTrainedTokenizer* tokenizerNamed(const std::string& key)
{
    static std::map<std::string, std::unique_ptr<PreTrainedTokenizer>> built;
    if (const auto found = built.find(key); found != built.end())
        return found->second.get();
    const std::string name = key.substr(0, key.find('#'));
    const bool plain = name == "gemma3-plain";
    const fs::path folder = folderOf(plain ? "gemma3" : name);
    std::unique_ptr<PreTrainedTokenizer>& tokenizer = built[key];
    if (fs::exists(folder / "tokenizer.json") && fs::exists(folder / "tokenizer_config.json")) {
        const Hub::Config data = fileConfig(folder / "tokenizer.json");
        tokenizer = std::make_unique<PreTrainedTokenizer>(fileConfig(folder / "tokenizer_config.json"),
                                                          plain ? withoutAddedTokens(data) : data, true);
    }
    return tokenizer.get();
}

const std::string& benchText()
{
    static const std::string text = QelBench::englishText(100 << 10);
    return text;
}

const std::string& proseText()
{
    static const std::string text = QelBench::licenceProse(100 << 10);
    return text;
}

const PreTrainedTokenizer* tokenizerFor(benchmark::State& state, const std::string& key)
{
    const PreTrainedTokenizer* tokenizer = tokenizerNamed(key);
    if (!tokenizer)
        state.SkipWithError("tokenizer files missing: run scripts/fetch-tokenizer-files");
    return tokenizer;
}

void encodeText(benchmark::State& state, const std::string& name, const std::string& text)
{
    const PreTrainedTokenizer* tokenizer = tokenizerFor(state, name);
    if (!tokenizer)
        return;
    if (text.empty()) {
        state.SkipWithError("no text: /usr/share/common-licenses is missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizer->encode(text, false));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void encode(benchmark::State& state, const std::string& name)
{
    encodeText(state, name, benchText());
}

void encodeProse(benchmark::State& state, const std::string& name)
{
    encodeText(state, name, proseText());
}

// Every word new to the tokenizer: a tokenizer of its own first remembers as
// many other words as it keeps, so none of the timed ones is remembered.
void encodeUnseen(benchmark::State& state, const std::string& name)
{
    const PreTrainedTokenizer* tokenizer = tokenizerFor(state, name + "#unseen");
    if (!tokenizer)
        return;
    static const std::string filler = QelBench::unseenWords(400 << 10, 1);
    static const std::string text = QelBench::unseenWords(100 << 10, 2);
    benchmark::DoNotOptimize(tokenizer->encode(filler, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizer->encode(text, false));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

struct ThreadsTiming {
    double seconds = 0;    // from the first start to the last end
    double cpuSeconds = 0; // of all the threads together
};

// Threads that encode the text with the one tokenizer when asked, kept from
// round to round as an application keeps its threads: a fresh thread's first
// text would also pay for the thread's memory.
class EncodingCrew {
public:
    EncodingCrew(const PreTrainedTokenizer& tokenizer, const std::string& text, int size)
        : tokenizer_(tokenizer), text_(text), cpuSeconds_(static_cast<std::size_t>(size))
    {
        for (int index = 0; index < size; ++index)
            threads_.emplace_back([this, index](std::stop_token stop) { work(stop, index); });
    }

    // The first `count` threads encode the text once, all at once.
    ThreadsTiming round(int count)
    {
        std::unique_lock lock(mutex_);
        asked_ = count;
        running_ = count;
        ++round_;
        const auto start = std::chrono::steady_clock::now();
        changed_.notify_all();
        changed_.wait(lock, [&] { return running_ == 0; });
        ThreadsTiming timing;
        timing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int index = 0; index < count; ++index)
            timing.cpuSeconds += cpuSeconds_[static_cast<std::size_t>(index)];
        return timing;
    }

private:
    void work(std::stop_token stop, int index)
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        while (changed_.wait(lock, stop, [&] { return round_ > seen; })) {
            seen = round_;
            if (index >= asked_)
                continue;
            lock.unlock();
            const double cpuStart = QelBench::threadCPUSeconds();
            benchmark::DoNotOptimize(tokenizer_.encode(text_, false));
            const double cpuSeconds = QelBench::threadCPUSeconds() - cpuStart;
            lock.lock();
            cpuSeconds_[static_cast<std::size_t>(index)] = cpuSeconds;
            if (--running_ == 0)
                changed_.notify_all();
        }
    }

    const PreTrainedTokenizer& tokenizer_;
    const std::string& text_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint64_t round_ = 0;
    int asked_ = 0;
    int running_ = 0;
    std::vector<double> cpuSeconds_;
    std::vector<std::jthread> threads_;
};

// Eight threads encode the text at once; the rate counts the bytes of all
// eight.
void encodeOnEightThreads(benchmark::State& state, const std::string& name)
{
    const PreTrainedTokenizer* tokenizer = tokenizerFor(state, name);
    if (!tokenizer)
        return;
    constexpr int threadCount = 8;
    EncodingCrew crew(*tokenizer, benchText(), threadCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(crew.round(threadCount));
    state.SetBytesProcessed(static_cast<int64_t>(benchText().size()) * threadCount * state.iterations());
}

// Each iteration encodes the text once on one thread and then on four threads
// at once: "speedUp" is how many times the bytes per second of one thread the
// four give together, with both timed within the same iterations.
// "cpuPerText" is the processor time one text takes on each of the four
// beside the time it takes alone: above 1, the threads slow each other down.
// "coresOfOne" and "coresOfFour" are how many cores the one thread and the
// four had: on a busy machine, fewer than one and four.
void encodeOnFourThreadsAgainstOne(benchmark::State& state, const std::string& name)
{
    const PreTrainedTokenizer* tokenizer = tokenizerFor(state, name);
    if (!tokenizer)
        return;
    constexpr int threadCount = 4;
    EncodingCrew crew(*tokenizer, benchText(), threadCount);
    ThreadsTiming one;
    ThreadsTiming four;
    for (auto _ : state) {
        const ThreadsTiming alone = crew.round(1);
        const ThreadsTiming together = crew.round(threadCount);
        one.seconds += alone.seconds;
        one.cpuSeconds += alone.cpuSeconds;
        four.seconds += together.seconds;
        four.cpuSeconds += together.cpuSeconds;
    }
    const double bytes = static_cast<double>(benchText().size()) * static_cast<double>(state.iterations());
    state.counters["oneThreadMBps"] = bytes / one.seconds / 1e6;
    state.counters["perThreadOfFourMBps"] = bytes / four.seconds / 1e6;
    state.counters["speedUp"] = threadCount * one.seconds / four.seconds;
    state.counters["cpuPerText"] = four.cpuSeconds / threadCount / one.cpuSeconds;
    state.counters["coresOfOne"] = one.cpuSeconds / one.seconds;
    state.counters["coresOfFour"] = four.cpuSeconds / four.seconds;
}

void decode(benchmark::State& state, const std::string& name)
{
    const PreTrainedTokenizer* tokenizer = tokenizerFor(state, name);
    if (!tokenizer)
        return;
    const std::vector<int> ids = tokenizer->encode(benchText(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizer->decode(ids));
    state.SetBytesProcessed(static_cast<int64_t>(benchText().size()) * state.iterations());
}

#define QEL_TOKENIZER_BENCHMARKS(name)                                                                                 \
    BENCHMARK_CAPTURE(encode, name, #name)->Unit(benchmark::kMillisecond);                                             \
    BENCHMARK_CAPTURE(encodeProse, name, #name)->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_CAPTURE(encodeUnseen, name, #name)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_CAPTURE(encodeOnFourThreadsAgainstOne, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime();       \
    BENCHMARK_CAPTURE(encodeOnEightThreads, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    BENCHMARK_CAPTURE(decode, name, #name)->Unit(benchmark::kMillisecond);

QEL_TOKENIZER_BENCHMARKS(test)
QEL_TOKENIZER_BENCHMARKS(llama3)
QEL_TOKENIZER_BENCHMARKS(qwen3)
QEL_TOKENIZER_BENCHMARKS(gemma3)
BENCHMARK_CAPTURE(encode, gemma3_plain, "gemma3-plain")->Unit(benchmark::kMillisecond);

// The high-water mark of resident memory starts again from now.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void buildGemma3(benchmark::State& state, bool build)
{
    const fs::path folder = folderOf("gemma3");
    if (!fs::exists(folder / "tokenizer.json") || !fs::exists(folder / "tokenizer_config.json")) {
        state.SkipWithError("gemma3's files are missing: run scripts/fetch-tokenizer-files");
        return;
    }
    const std::string data = Platform::readFile(folder / "tokenizer.json");
    const Hub::Config configuration = fileConfig(folder / "tokenizer_config.json");
    long peakAbove = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const long before = QelBench::processStatusKiB("VmRSS:");
        if (build)
            benchmark::DoNotOptimize(
                PreTrainedTokenizer(configuration, Hub::YYJSONParser::parseToConfig(data), true).encode("a"));
        else
            benchmark::DoNotOptimize(Hub::YYJSONParser::parseToConfig(data));
        peakAbove = std::max(peakAbove, QelBench::processStatusKiB("VmHWM:") - before);
    }
    state.counters["peakTimesFile"] = static_cast<double>(peakAbove) * 1024 / static_cast<double>(data.size());
}
BENCHMARK_CAPTURE(buildGemma3, parseOnly, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(buildGemma3, parseAndBuild, true)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
