// Encoding one line without white space of 1, 2, 5 and 10 MB with the
// published T5 file (white space split, the word marker, the Unigram model):
// the whole line is one piece, so the time per byte shows whether splitting
// and the Unigram lattice stay linear in its length. Skipped when the
// published files beside the source tree are absent.
#include "bench/Tokenizers/EnglishText.h"

#include "Hub/Config/YYJSONParser.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Text/TextSearch.h"
#include "Tokenizers/PreTrainedTokenizer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

const Tokenizers::PreTrainedTokenizer* t5File()
{
    static const std::unique_ptr<Tokenizers::PreTrainedTokenizer> file =
        []() -> std::unique_ptr<Tokenizers::PreTrainedTokenizer> {
        const std::filesystem::path folder = std::filesystem::path(QEL_SHARED_TOKENIZER_FILES) / "t5";
        if (!std::filesystem::exists(folder / "tokenizer.json"))
            return nullptr;
        return std::make_unique<Tokenizers::PreTrainedTokenizer>(
            Hub::YYJSONParser::parseToConfig(Platform::readFile(folder / "tokenizer_config.json")),
            Hub::YYJSONParser::parseToConfig(Platform::readFile(folder / "tokenizer.json")), true);
    }();
    return file.get();
}

// English words run together.
std::string lineWithoutWhiteSpace(std::size_t bytes)
{
    std::string line = Platform::replacingOccurrences(QelBench::englishText(bytes + bytes / 4), " ", "");
    line.resize(bytes);
    return line;
}

void encodeLineWithoutWhiteSpace(benchmark::State& state)
{
    const Tokenizers::PreTrainedTokenizer* file = t5File();
    if (!file) {
        state.SkipWithError("the published t5 tokenizer files are absent");
        return;
    }
    const std::string line = lineWithoutWhiteSpace(static_cast<std::size_t>(state.range(0)) << 20);
    std::size_t ids = 0;
    for (auto _ : state)
        ids = file->encode(line).size();
    state.counters["ids"] = static_cast<double>(ids);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

} // namespace

BENCHMARK(encodeLineWithoutWhiteSpace)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
