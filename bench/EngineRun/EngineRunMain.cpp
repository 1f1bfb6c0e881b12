// One engine's whole work in a process of its own, so that a timer outside
// sees everything a user's process pays: loading, first-touch memory, the
// transcription and the exit. The program does nothing else, so two runs of
// it differ only in the engine.
//
//   qel-engine-run english DIR tiny|base     writes the English model of that size into DIR
//   qel-engine-run tiny-folders DIR          writes the tiny English folders of the batch benchmarks
//   qel-engine-run library DIR SECONDS THREADS
//   qel-engine-run builtin DIR SECONDS THREADS
//       transcribe SECONDS of the bench audio (repeated past 30 s) with the
//       engine library or the built-in engine on DIR's English model
//   qel-engine-run tokenizer DIR             loads the built-in engine's tokenizer of DIR's English model
//   qel-engine-run hour DIR WORKERS          transcribes the speech-like hour cut at silences
//   qel-engine-run batch DIR WORKERS         transcribes eight 30 s arrays as one batch
//
// Each run prints "key=value" lines: the peak resident memory in KiB (and for
// one clip what stays resident after it), what was transcribed, and a digest
// of the results for comparing two builds.
#include "bench/BenchModels.h"
#include "bench/EnglishModel.h"
#include "bench/ProcessStatus.h"
#include "bench/TinyEnglishEngine.h"

#include "Platform/ML/Ops/ComputeThreads.h"
#include "QelCore/Decoding/WhisperTranscriber.h"
#include "QelCore/Ggml/GgmlWhisperLoader.h"
#include "RadozodEri/Utilities/ModelUtilities.h"
#include "tools/CommandLineNumber.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace QelBench;
using Results = std::vector<std::shared_ptr<RadozodEri::TranscriptionResult>>;

// FNV-1a over everything a result says, so that two builds' results compare
// by one number.
class Digest {
public:
    void add(std::string_view text)
    {
        addBytes(text.data(), text.size());
        add(text.size());
    }
    template <typename Number>
    requires std::is_arithmetic_v<Number>
    void add(Number number) { addBytes(&number, sizeof number); }
    void add(const RadozodEri::TranscriptionResult& result)
    {
        add(std::string_view(result.text()));
        add(result.seekTime().value_or(-1.0f));
        for (const auto& segment : result.segments()) {
            add(std::string_view(segment.text));
            add(segment.seek);
            add(segment.start);
            add(segment.end);
            for (int token : segment.tokens)
                add(token);
        }
    }
    std::uint64_t value() const { return value_; }

private:
    void addBytes(const void* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            value_ ^= static_cast<const unsigned char*>(bytes)[i];
            value_ *= 1099511628211ull;
        }
    }

    std::uint64_t value_ = 14695981039346656037ull;
};

std::vector<float> clip(double seconds)
{
    const auto audio = benchAudio();
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = audio[i % audio.size()];
    return samples;
}

// The library's text starts with the space of its first piece; the built-in
// engine's is trimmed.
std::size_t trimmedSize(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? 0 : text.find_last_not_of(' ') + 1 - first;
}

void printPeak()
{
    std::printf("peak_kib=%ld\n", processStatusKiB("VmHWM:"));
}

// What the process holds once the work is done and the engine is still
// loaded, as an application does between two dictations.
void printResident()
{
    std::printf("resident_kib=%ld\n", processStatusKiB("VmRSS:"));
}

void printResults(const Results& results)
{
    Digest digest;
    double tokens = 0;
    for (const auto& result : results) {
        digest.add(*result);
        tokens += result->timings().totalDecodingLoops;
    }
    std::printf("results=%zu\ntokens=%.0f\ndigest=%016" PRIx64 "\n", results.size(), tokens, digest.value());
}

// Seconds since `start`, printed as `key`.
void printSeconds(const char* key, std::chrono::steady_clock::time_point start)
{
    std::printf("%s=%.4f\n", key, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

int library(const std::filesystem::path& folder, double seconds, int threads)
{
    Platform::ML::setComputeThreads(threads);
    const auto audio = clip(seconds);
    const auto start = std::chrono::steady_clock::now();
    const auto model = QelCore::loadGgmlWhisperModel(englishModelFiles(folder).ggml);
    const QelCore::WhisperVocabulary vocabulary(model.vocabulary);
    QelCore::WhisperTranscriber transcriber(model, vocabulary);
    printSeconds("load_s", start);
    const auto transcriptionStart = std::chrono::steady_clock::now();
    QelCore::DecodingSettings settings;
    settings.maxTokensPerWindow = kWindowTokenCap;
    const std::string text = transcriber.transcribe(audio.data(), static_cast<long>(audio.size()), settings);
    printSeconds("transcription_s", transcriptionStart);
    printPeak();
    printResident();
    std::printf("text_bytes=%zu\n", trimmedSize(text));
    return 0;
}

int builtIn(const std::filesystem::path& folder, double seconds, int threads)
{
    Platform::ML::setComputeThreads(threads);
    const auto audio = clip(seconds);
    const auto start = std::chrono::steady_clock::now();
    const auto engine = englishEngine(englishModelFiles(folder));
    printSeconds("load_s", start);
    const auto transcriptionStart = std::chrono::steady_clock::now();
    const auto results = engine->transcribe(audio, libraryPolicy(), {}, {});
    printSeconds("transcription_s", transcriptionStart);
    printPeak();
    printResident();
    std::printf("text_bytes=%zu\n", results.empty() ? 0 : trimmedSize(results.front()->text()));
    return 0;
}

int tokenizer(const std::filesystem::path& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const auto files = englishModelFiles(folder);
    const auto loaded =
        RadozodEri::ModelUtilities::loadTokenizer(RadozodEri::ModelVariant::tiny, files.tokenizer, {}, false);
    printSeconds("load_s", start);
    printPeak();
    printResident();
    return loaded ? 0 : 1;
}

int hour(const std::filesystem::path& folder, std::int64_t workers)
{
    Platform::ML::setComputeThreads(1);
    const auto engine = engineOverFolders(folder);
    auto options = shortWindows(workers);
    options.chunkingStrategy = RadozodEri::ChunkingStrategy::vad;
    const auto samples = speechLikeHour();
    const auto results = engine->transcribe(samples, options, {}, {});
    printPeak();
    std::printf("samples_kib=%zu\n", samples.size() * sizeof(float) / 1024);
    printResults(results);
    return 0;
}

int batch(const std::filesystem::path& folder, std::int64_t workers)
{
    Platform::ML::setComputeThreads(1);
    const auto engine = engineOverFolders(folder);
    const std::vector<std::vector<float>> arrays(8, benchAudio());
    Results results;
    for (auto& outcome : engine->transcribeWithResults(arrays, shortWindows(workers)))
        if (auto* transcribed = std::get_if<0>(&outcome))
            results.insert(results.end(), transcribed->begin(), transcribed->end());
    printPeak();
    printResults(results);
    return 0;
}

int usage()
{
    std::fputs("usage: qel-engine-run english DIR tiny|base | tiny-folders DIR | library|builtin DIR SECONDS "
               "THREADS | tokenizer DIR | hour|batch DIR WORKERS\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2)
        return usage();
    const std::string_view mode = arguments[0];
    const std::filesystem::path folder(arguments[1]);
    try {
        if (mode == "english" && arguments.size() == 3 && (arguments[2] == "tiny" || arguments[2] == "base"))
            return writeEnglishModel(folder, arguments[2] == "tiny" ? ModelSize::Tiny : ModelSize::Base) ? 0 : 1;
        if (mode == "tokenizer" && arguments.size() == 2)
            return tokenizer(folder);
        if (mode == "tiny-folders" && arguments.size() == 2)
            return writeTinyEnglishFolders(folder) ? 0 : 1;
        if ((mode == "library" || mode == "builtin") && arguments.size() == 4) {
            const auto seconds = QelTools::parseNumber<double>("SECONDS", arguments[2]);
            const auto threads = QelTools::parseNumber<int>("THREADS", arguments[3]);
            return mode == "library" ? library(folder, seconds, threads) : builtIn(folder, seconds, threads);
        }
        if ((mode == "hour" || mode == "batch") && arguments.size() == 3) {
            const auto workers = QelTools::parseNumber<std::int64_t>("WORKERS", arguments[2]);
            return mode == "hour" ? hour(folder, workers) : batch(folder, workers);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qel-engine-run: %s\n", error.what());
        return 1;
    }
    return usage();
}
