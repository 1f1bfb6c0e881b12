#include "bench/TinyEnglishEngine.h"

#include "tools/ModelFolder/WhisperFolders.h"
#include "tools/RandomGgmlModel/RandomGgmlModel.h"
#include "tools/TestTokenizer/TestTokenizer.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace QelBench {

bool writeTinyEnglishFolders(const std::filesystem::path& folder)
{
    QelTools::writeRandomModelFolders(
        folder,
        {.seed = 7, .vocab = QelTools::englishVocabularySize, .ftype = 1, .width = 384, .heads = 6, .layers = 4});
    return QelTools::writeFetchedTestTokenizer(folder);
}

std::shared_ptr<RadozodEri::RadozodEri> engineOverFolders(const std::filesystem::path& folder)
{
    RadozodEri::RadozodEriConfig config;
    config.modelFolder = folder.string();
    config.download = false;
    config.load = true;
    config.verbose = false;
    return RadozodEri::RadozodEri::create(config);
}

const std::filesystem::path* tinyEnglishFolders()
{
    static const std::filesystem::path* written = []() -> const std::filesystem::path* {
        static const auto folder =
            std::filesystem::temp_directory_path() / ("qel-bench-engine-" + std::to_string(getpid()));
        std::atexit([] { std::filesystem::remove_all(folder); });
        return writeTinyEnglishFolders(folder) ? &folder : nullptr;
    }();
    return written;
}

std::shared_ptr<RadozodEri::RadozodEri> tinyEnglishEngine()
{
    static const std::shared_ptr<RadozodEri::RadozodEri> made =
        tinyEnglishFolders() ? engineOverFolders(*tinyEnglishFolders()) : nullptr;
    return made;
}

RadozodEri::DecodingOptions shortWindows(std::int64_t workers)
{
    RadozodEri::DecodingOptions options;
    options.language = "en";
    options.firstTokenLogProbThreshold.reset();
    options.temperatureFallbackCount = 0;
    options.sampleLength = 64;
    options.concurrentWorkerCount = workers;
    return options;
}

} // namespace QelBench
