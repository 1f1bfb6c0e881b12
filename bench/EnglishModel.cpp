#include "bench/EnglishModel.h"

#include "QelCore/Decoding/WhisperTokens.h"
#include "tests/RadozodEri/Core/SpecialTokenMask.h"
#include "tools/ModelFolder/WhisperFolders.h"
#include "tools/RandomGgmlModel/RandomGgmlModel.h"
#include "tools/TestTokenizer/TestTokenizer.h"

namespace QelBench {

EnglishModelFiles englishModelFiles(const std::filesystem::path& folder)
{
    return {folder / "model.bin", folder / "folders", folder / "tokenizer"};
}

bool writeEnglishModel(const std::filesystem::path& folder, ModelSize size)
{
    const EnglishModelFiles files = englishModelFiles(folder);
    if (!QelTools::writeFetchedTestTokenizer(files.tokenizer))
        return false;
    const bool tiny = size == ModelSize::Tiny;
    QelTools::writeRandomGgmlModel(files.ggml, {.seed = 7,
                                                .vocab = QelTools::englishVocabularySize,
                                                .ftype = 1,
                                                .width = tiny ? 384 : 512,
                                                .heads = tiny ? 6 : 8,
                                                .layers = tiny ? 4 : 6,
                                                .pieces = QelTools::ordinaryPieces(files.tokenizer),
                                                .tokenEmbeddingSpread = 2.0f});
    QelTools::convertWhisperModel(files.ggml, files.folders);
    return true;
}

std::shared_ptr<RadozodEri::RadozodEri> englishEngine(const EnglishModelFiles& files)
{
    RadozodEri::RadozodEriConfig config;
    config.modelFolder = files.folders.string();
    config.tokenizerFolder = files.tokenizer;
    config.download = false;
    config.load = true;
    config.verbose = false;
    config.logitsFilters = {{std::make_shared<RandomWhisper::SpecialTokenMask>(
        QelCore::SpecialTokens::forVocabularySize(QelTools::englishVocabularySize).endOfText)}};
    return RadozodEri::RadozodEri::create(config);
}

RadozodEri::DecodingOptions libraryPolicy()
{
    RadozodEri::DecodingOptions options;
    options.temperatureFallbackCount = 0;
    options.firstTokenLogProbThreshold.reset();
    options.withoutTimestamps = true;
    options.suppressBlank = true;
    return options;
}

} // namespace QelBench
