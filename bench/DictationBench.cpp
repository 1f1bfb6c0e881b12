// Dictation as the application runs it, with random models of the tiny and
// base shapes on the engine library. These need an X display and run in the
// headless desktop: .ci/desktop.sh build/release/bench/qel-bench
// --benchmark_filter='EndPoint|Idle|Resident'.
//
//  - BM_EndPointToTextInField: from the frame that ends an utterance to its
//    text in a focused text field of another process, through the streaming
//    pipeline, the text processor and the desktop's inserter (0: typed, 1:
//    pasted); the engine's own time and the rest are counted apart.
//  - BM_IdleProcessorUse and BM_ResidentMemory: the qel program itself,
//    started with a model and left idle (not recording).
//  - BM_ResidentMemoryAfterDictation: the qel program's resident memory idle
//    after its first dictation, on the engine library and on the built-in
//    engine with the same English random model, and the difference.

#include "bench/BenchModels.h"
#include "bench/EnglishModel.h"
#include "bench/PeakMemory.h"

#include "App/Audio/StreamingPipeline.h"
#include "App/Insertion/KeystrokeInserter.h"
#include "App/Insertion/PasteInserter.h"
#include "App/Processing/TextProcessor.h"
#include "App/STT/QelCoreEngine.h"
#include "App/VAD/EnergyVAD.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Support/Microphone.h"
#include "Support/ModelRepositoryHub.h"
#include "Support/QelProgram.h"
#include "Support/Shell.h"
#include "Support/TestEnvironment.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace QelBench;
using Clock = std::chrono::steady_clock;

bool hasDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY"))
        return true;
    state.SkipWithError("needs an X display: run it in .ci/desktop.sh");
    return false;
}

// The clipboard's owner for pastes; lives until the end.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "qel-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
}

// A model cache of its own (XDG_DATA_HOME) holding the model file `model` as
// "ggml-bench.bin"; the model name that selects it.
std::string installModel(const std::filesystem::path& model, const std::filesystem::path& dataHome)
{
    const auto folder = dataHome / "com.tolvek.qel" / "models";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(model, folder / "ggml-bench.bin", std::filesystem::copy_options::overwrite_existing);
    return "ggml-bench.bin";
}

void BM_EndPointToTextInField(benchmark::State& state)
{
    if (!hasDisplay(state))
        return;
    ensureApplication();
    const ModelSize size = sizeArgument(state);
    const bool paste = state.range(1) == 1;
    const TestSupport::TemporaryFolder dataHome;
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);

    auto engine = std::make_shared<QEL::QelCoreEngine>();
    engine->languageHint = "en";
    engine->load(installModel(benchModelFile(size), dataHome.path()));
    std::shared_ptr<QEL::TextInserting> inserter;
    if (paste)
        inserter = std::make_shared<QEL::PasteInserter>();
    else
        inserter = std::make_shared<QEL::KeystrokeInserter>();
    QEL::StreamingPipeline pipeline(
        std::make_unique<QEL::EnergyVAD>(0.015f, 400), engine,
        std::make_unique<QEL::TextProcessor>(QEL::FillerRemover(), std::nullopt,
                                             QEL::SmartFormatter(QEL::InverseTextNormalizer())),
        inserter);
    std::mutex mutex;
    double engineSeconds = 0;
    std::string inserted;
    pipeline.onTranscript = [&](const QEL::ProcessedResult& result, std::uint64_t) {
        std::lock_guard lock(mutex);
        engineSeconds = result.processingTime;
        // A text field takes no control characters.
        inserted.clear();
        for (const char character : result.text)
            if (static_cast<unsigned char>(character) >= 0x20 && character != 0x7f)
                inserted += character;
    };

    TestSupport::ForeignTextField field;

    // 1.5 s of speech-like sound, then quiet frames until one ends it.
    const std::vector<float> audio = benchAudio();
    const std::vector<float> quiet(1600, 0.0f);
    double engineTotal = 0;
    double otherTotal = 0;
    double characters = 0;
    pipeline.start(1);
    for (auto _ : state) {
        field.clear();
        for (size_t start = 0; start < 15 * 1600; start += 1600)
            pipeline.processAudioBuffer(std::vector<float>(audio.begin() + start, audio.begin() + start + 1600));
        Clock::time_point endPoint;
        while (!pipeline.isTranscribing()) {
            endPoint = Clock::now();
            pipeline.processAudioBuffer(quiet);
        }
        if (!TestSupport::waitUntil([&] {
                std::lock_guard lock(mutex);
                return !pipeline.isTranscribing() && !inserted.empty() && field.text() == inserted;
            })) {
            state.SkipWithError("no text reached the field");
            break;
        }
        const double total = std::chrono::duration<double>(Clock::now() - endPoint).count();
        state.SetIterationTime(total);
        std::lock_guard lock(mutex);
        engineTotal += engineSeconds;
        otherTotal += total - engineSeconds;
        characters += static_cast<double>(inserted.size());
        inserted.clear();
    }
    pipeline.stop();
    pipeline.waitUntilIdle(std::chrono::seconds(60));
    const double iterations = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = 1000 * engineTotal / iterations;
    state.counters["other_ms"] = 1000 * otherTotal / iterations;
    state.counters["characters"] = characters / iterations;
}
BENCHMARK(BM_EndPointToTextInField)
    ->ArgsProduct({{static_cast<int>(ModelSize::Tiny), static_cast<int>(ModelSize::Base)}, {0, 1}})
    ->ArgNames({"base", "paste"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The qel program in a home of its own (data, settings and runtime folders),
// started with the settings stored there and left idle.
class IdleApplication {
public:
    IdleApplication()
    {
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
    }
    ~IdleApplication()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        process_.waitForFinished();
    }

    std::filesystem::path dataHome() const { return home_.path() / "data"; }

    void store(const Platform::DefaultsValue& value, const std::string& key) const
    {
        Platform::UserDefaults(home_.path() / "config" / "tolvek" / "QEL.json").set(value, key);
    }

    // Starts it with these variables beside the desktop's and waits until its
    // first engine load has ended; whether it loaded the model.
    bool start(const std::map<QString, QString>& variables = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home_.path() / "config").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime().string()));
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QEL_EXECUTABLE, {});
        return process_.waitForStarted() && waitForLog("Engine load done. isModelLoaded=true");
    }

    bool waitForLog(const std::string& line, std::chrono::milliseconds limit = TestSupport::defaultWaitLimit) const
    {
        return TestSupport::waitForLogLine(runtime() / "qel_debug.log", line, limit);
    }

    // Processor time the program has used, user and system, in seconds.
    double processorSeconds() const
    {
        const std::string text = TestSupport::fileContents("/proc/" + std::to_string(process_.processId()) + "/stat");
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long user = 0;
        long system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14)
                user = std::stol(field);
            if (index == 15)
                system = std::stol(field);
        }
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    double residentMiB() const { return statusMiB("VmRSS:"); }
    double peakResidentMiB() const { return statusMiB("VmHWM:"); }

private:
    std::filesystem::path runtime() const { return home_.path() / "run"; }

    double statusMiB(const char* key) const
    {
        return static_cast<double>(processStatusKiB(key, std::to_string(process_.processId()))) / 1024.0;
    }

    TestSupport::TemporaryFolder home_;
    QProcess process_;
};

// Starts it on the engine library with the bench model of `size`.
bool startWithBenchModel(IdleApplication& application, ModelSize size)
{
    application.store(installModel(benchModelFile(size), application.dataHome()), "selectedModel");
    return application.start();
}

void BM_IdleProcessorUse(benchmark::State& state)
{
    if (!hasDisplay(state))
        return;
    ensureApplication();
    IdleApplication application;
    if (!startWithBenchModel(application, ModelSize::Tiny)) {
        state.SkipWithError("qel did not load the model");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double percent = 0;
    for (auto _ : state) {
        const double before = application.processorSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        percent = 100 * (application.processorSeconds() - before) / 10;
        state.SetIterationTime(10);
    }
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_IdleProcessorUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ResidentMemory(benchmark::State& state)
{
    if (!hasDisplay(state))
        return;
    ensureApplication();
    const ModelSize size = sizeArgument(state);
    for (auto _ : state) {
        IdleApplication application;
        if (!startWithBenchModel(application, size)) {
            state.SkipWithError("qel did not load the model");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["resident_MiB"] = application.residentMiB();
        state.counters["model_file_MiB"] = std::filesystem::file_size(benchModelFile(size)) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ResidentMemory)
    ->Arg(static_cast<int>(ModelSize::Base))
    ->ArgName("base")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What the program holds once idle after a dictation, and the most it held.
struct IdleMemory {
    double residentMiB = 0;
    double peakMiB = 0;
};

// Dictates `speech` once into a text field of another process, toggling the
// recording on and off as a user would, then leaves the program idle for 2 s;
// none when a step did not come in time.
std::optional<IdleMemory> memoryAfterOneDictation(IdleApplication& application, const std::vector<float>& speech)
{
    TestSupport::ForeignTextField field;
    if (!TestSupport::postQelToggle() || !application.waitForLog("Recording started OK"))
        return std::nullopt;
    {
        TestSupport::MicrophoneFeed microphone(speech);
        // The built-in engine's first utterance waits for its models to load.
        if (!application.waitForLog("Transcription result: ", std::chrono::minutes(3)) ||
            !TestSupport::postQelToggle() || !application.waitForLog("Saved transcript to history: "))
            return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return IdleMemory{application.residentMiB(), application.peakResidentMiB()};
}

// Each iteration runs one pair of fresh programs, the library's and then the
// built-in engine's, on the same English model: its file in the model cache
// for the one, the folders converted from it and the tokenizer from a
// loopback hub for the other. Quote the medians.
void BM_ResidentMemoryAfterDictation(benchmark::State& state)
{
    if (!hasDisplay(state))
        return;
    ensureApplication();
    const ModelSize size = sizeArgument(state);
    const TestSupport::TemporaryFolder models;
    if (!writeEnglishModel(models.path(), size)) {
        state.SkipWithError("GPT-2's files are absent: run scripts/fetch-tokenizer-files");
        return;
    }
    const EnglishModelFiles files = englishModelFiles(models.path());
    const std::string variant = std::string("whisper-") + modelSizeName(size) + ".en";
    TestSupport::ModelRepositoryHub hub;
    hub.addFolder("openai_" + variant, files.folders);
    hub.addFolder("", files.tokenizer, "openai/" + variant);

    const auto wav = models.path() / "speech.wav";
    TestSupport::runShellCommand("espeak-ng -w " + TestSupport::shellQuoted(wav) +
                                 " 'the same words for either engine'");
    std::vector<float> speech = TestSupport::microphoneSamples(wav);
    // Quiet after the words ends the utterance.
    speech.resize(speech.size() + 16000 * 2, 0.0f);

    const auto dictate = [&](bool library) {
        IdleApplication application;
        application.store(library, "useQelCoreEngine");
        std::map<QString, QString> variables;
        if (library) {
            application.store(installModel(files.ggml, application.dataHome()), "selectedModel");
        } else {
            application.store("openai_" + variant, "selectedModel");
            variables["HUB_ENDPOINT"] = QString::fromStdString(hub.server.endpoint());
            // The hub client keeps its downloads below the documents folder.
            variables["XDG_DOCUMENTS_DIR"] = QString::fromStdString((application.dataHome() / "documents").string());
        }
        return application.start(variables) ? memoryAfterOneDictation(application, speech) : std::nullopt;
    };
    std::vector<double> library, builtIn, libraryPeak, builtInPeak, difference;
    for (auto _ : state) {
        const auto first = dictate(true);
        const auto second = dictate(false);
        if (!first || !second) {
            state.SkipWithError(first ? "the built-in engine's dictation did not end"
                                      : "the library's dictation did not end");
            return;
        }
        library.push_back(first->residentMiB);
        builtIn.push_back(second->residentMiB);
        libraryPeak.push_back(first->peakMiB);
        builtInPeak.push_back(second->peakMiB);
        difference.push_back(second->residentMiB - first->residentMiB);
    }
    state.counters["library_MiB"] = median(library);
    state.counters["builtin_MiB"] = median(builtIn);
    state.counters["difference_MiB"] = median(difference);
    state.counters["library_peak_MiB"] = median(libraryPeak);
    state.counters["builtin_peak_MiB"] = median(builtInPeak);
    state.counters["model_file_MiB"] = static_cast<double>(std::filesystem::file_size(files.ggml)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ResidentMemoryAfterDictation)
    ->Arg(static_cast<int>(ModelSize::Tiny))
    ->Arg(static_cast<int>(ModelSize::Base))
    ->ArgName("base")
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

} // namespace
