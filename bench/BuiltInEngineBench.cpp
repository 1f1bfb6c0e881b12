// The built-in engine's transcription of a clip beside the engine library's,
// on the same random English model (its converted folders for the one, its
// file for the other) at the same thread count, the built-in engine decoding
// greedily with the library's fixed policy. Both engines read the test
// tokenizer's pieces, so their texts, and token counts, are the same.
//  - BM_LibraryTranscriberClip, BM_BuiltInEngineClip: a 10 s clip in this
//    process, the models loaded and warm.
//  - BM_WholeProcessClip: a process that loads one engine and transcribes a
//    10 s or 60 s clip once, the two engines' processes in turn; the time,
//    peak memory and the memory still held after the clip (the engine loaded,
//    as an application idles after a dictation) of the built-in engine's
//    against the library's, pair by pair.
#include "bench/EngineProcess.h"
#include "bench/EnglishModel.h"

#include "Platform/ML/Ops/ComputeThreads.h"
#include "QelCore/Decoding/WhisperTranscriber.h"
#include "QelCore/Ggml/GgmlWhisperLoader.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace QelBench {
namespace {

namespace fs = std::filesystem;

constexpr long kClipSamples = 10L * 16000;

// The English model of each size, written once per process and removed at
// exit, and loaded by each engine when a benchmark first asks.
struct EnglishModel {
    fs::path folder;
    EnglishModelFiles files;
    std::unique_ptr<Platform::ML::WhisperModel> model;
    std::shared_ptr<RadozodEri::RadozodEri> engine;

    const Platform::ML::WhisperModel& libraryModel()
    {
        if (!model)
            model = std::make_unique<Platform::ML::WhisperModel>(QelCore::loadGgmlWhisperModel(files.ggml));
        return *model;
    }
    RadozodEri::RadozodEri& builtInEngine()
    {
        if (!engine)
            engine = englishEngine(files);
        return *engine;
    }
};

class EnglishModels {
public:
    ~EnglishModels()
    {
        std::error_code ignored;
        for (const auto& [size, made] : models_)
            fs::remove_all(made.folder, ignored);
    }

    // Null when the test tokenizer's files are absent.
    EnglishModel* get(ModelSize size)
    {
        std::lock_guard lock(mutex_);
        if (auto found = models_.find(size); found != models_.end())
            return &found->second;
        EnglishModel made;
        made.folder = fs::temp_directory_path() /
                      ("qel-bench-english-" + std::string(modelSizeName(size)) + "-" + std::to_string(::getpid()));
        made.files = englishModelFiles(made.folder);
        if (!writeEnglishModel(made.folder, size))
            return nullptr;
        return &models_.emplace(size, std::move(made)).first->second;
    }

private:
    std::mutex mutex_;
    std::map<ModelSize, EnglishModel> models_;
};

EnglishModel* englishModel(benchmark::State& state)
{
    static EnglishModels models;
    EnglishModel* model = models.get(sizeArgument(state));
    if (!model)
        state.SkipWithError("GPT-2's files are absent: run scripts/fetch-tokenizer-files");
    return model;
}

std::vector<float> clip()
{
    auto audio = benchAudio();
    audio.resize(kClipSamples);
    return audio;
}

void setTextSize(benchmark::State& state, const std::string& text)
{
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_LibraryTranscriberClip(benchmark::State& state)
{
    EnglishModel* english = englishModel(state);
    if (!english)
        return;
    Platform::ML::setComputeThreads(threadsArgument(state));
    const auto& model = english->libraryModel();
    const QelCore::WhisperVocabulary vocabulary(model.vocabulary);
    QelCore::WhisperTranscriber transcriber(model, vocabulary);
    const auto audio = clip();
    const QelCore::DecodingSettings settings{.maxTokensPerWindow = kWindowTokenCap};
    std::string text = transcriber.transcribe(audio.data(), kClipSamples, settings);
    for (auto _ : state)
        text = transcriber.transcribe(audio.data(), kClipSamples, settings);
    setTextSize(state, text);
    Platform::ML::setComputeThreads(0);
}

void BM_BuiltInEngineClip(benchmark::State& state)
{
    const auto options = libraryPolicy();
    EnglishModel* english = englishModel(state);
    if (!english)
        return;
    Platform::ML::setComputeThreads(threadsArgument(state));
    const auto audio = clip();
    auto& engine = english->builtInEngine();
    std::string text = engine.transcribe(audio, options, {}, {}).front()->text();
    for (auto _ : state)
        text = engine.transcribe(audio, options, {}, {}).front()->text();
    setTextSize(state, text);
    Platform::ML::setComputeThreads(0);
}

// Each iteration runs one pair: the library's process, then the built-in
// engine's, after one unmeasured pair that brings the files into the page
// cache. Quote the medians; the time of an iteration is the pair's.
void BM_WholeProcessClip(benchmark::State& state)
{
    EnglishModel* english = englishModel(state);
    if (!english)
        return;
    const std::string folder = english->folder.string();
    const std::string threads = std::to_string(threadsArgument(state));
    const std::string seconds = std::to_string(state.range(2));
    const auto run = [&](const char* engine) { return runEngineProcess({engine, folder, seconds, threads}); };
    run("library");
    run("builtin");
    std::vector<double> library, builtIn, ratio, extraPeak, extraResident;
    for (auto _ : state) {
        const EngineProcess first = run("library");
        const EngineProcess second = run("builtin");
        if (first.figure("text_bytes") != second.figure("text_bytes")) {
            state.SkipWithError("the engines' texts differ in length");
            return;
        }
        library.push_back(first.seconds);
        builtIn.push_back(second.seconds);
        ratio.push_back(second.seconds / first.seconds);
        extraPeak.push_back((second.figure("peak_kib") - first.figure("peak_kib")) / 1024);
        extraResident.push_back((second.figure("resident_kib") - first.figure("resident_kib")) / 1024);
        state.SetIterationTime(first.seconds + second.seconds);
    }
    state.counters["library_s"] = median(library);
    state.counters["builtin_s"] = median(builtIn);
    state.counters["time_ratio"] = median(ratio);
    state.counters["extra_peak_MiB"] = median(extraPeak);
    state.counters["extra_resident_MiB"] = median(extraResident);
}

BENCHMARK(BM_LibraryTranscriberClip)->Apply(tinyAndBaseAtOneAndAllThreads);
BENCHMARK(BM_BuiltInEngineClip)->Apply(tinyAndBaseAtOneAndAllThreads);
BENCHMARK(BM_WholeProcessClip)
    ->ArgsProduct({{static_cast<int>(ModelSize::Tiny), static_cast<int>(ModelSize::Base)}, {1, 2}, {10, 60}})
    ->ArgNames({"base", "threads", "seconds"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace QelBench
