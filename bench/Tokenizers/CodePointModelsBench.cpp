// Encoding 100 KB of text in many scripts with a BERT-style file (the BERT
// normalizer, the word split and WordPiece) and with a Unigram file: the
// models that take text code point by code point. Their vocabularies hold
// every code point of the text, alone and, for WordPiece, marked "##";
// Unigram's also every pair of neighbouring code points within a word.
#include "tests/Tokenizers/PublishedTokenizers.h"

#include "Hub/Config/YYJSONParser.h"
#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/PreTrainedTokenizer.h"

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Tokenizers::PreTrainedTokenizer;

const std::string& sampleText()
{
    static const std::string text = [] {
        std::string repeated;
        while (repeated.size() < (100 << 10))
            repeated.append(TestSupport::mixedScripts).append("\n");
        return repeated;
    }();
    return text;
}

// The text's code points that a JSON string may hold without an escape.
std::vector<std::string> plainCodePoints(std::string_view text)
{
    std::vector<std::string> codePoints;
    Platform::forEachCodePoint(text, [&](std::optional<char32_t> codePoint, std::string_view bytes) {
        if (codePoint && *codePoint >= 0x20 && *codePoint != U'"' && *codePoint != U'\\')
            codePoints.emplace_back(bytes);
    });
    return codePoints;
}

// Both the text as written and as the BERT normalizer leaves it, so that
// WordPiece finds its pieces either way.
PreTrainedTokenizer wordPieceFile()
{
    const std::string& text = sampleText();
    std::set<std::string> pieces;
    for (const std::string& codePoint : plainCodePoints(text + Platform::nfd(Platform::lowercased(text))))
        if (codePoint != " ")
            pieces.insert(codePoint);
    std::string vocab = R"("[UNK]": 0)";
    int id = 1;
    for (const std::string& piece : pieces) {
        vocab += ", \"" + piece + "\": " + std::to_string(id++);
        vocab += ", \"##" + piece + "\": " + std::to_string(id++);
    }
    return PreTrainedTokenizer(
        Hub::YYJSONParser::parseToConfig(R"({"tokenizer_class": "BertTokenizer", "do_lower_case": true})"),
        Hub::YYJSONParser::parseToConfig(R"({"normalizer": {"type": "BertNormalizer"},
            "pre_tokenizer": {"type": "BertPreTokenizer"},
            "model": {"type": "WordPiece", "vocab": {)" +
                                         vocab + "}}}"),
        true);
}

PreTrainedTokenizer unigramFile()
{
    const std::vector<std::string> codePoints = plainCodePoints(sampleText());
    std::set<std::string> singles(codePoints.begin(), codePoints.end());
    std::set<std::string> pairs;
    for (std::size_t index = 0; index + 1 < codePoints.size(); ++index)
        if (codePoints[index] != " " && codePoints[index + 1] != " ")
            pairs.insert(codePoints[index] + codePoints[index + 1]);
    std::string vocab = R"(["<unk>", 0])";
    for (const std::string& piece : singles)
        vocab += ", [\"" + piece + "\", -5]";
    for (const std::string& piece : pairs)
        if (!singles.contains(piece))
            vocab += ", [\"" + piece + "\", -4]";
    return PreTrainedTokenizer(Hub::YYJSONParser::parseToConfig(R"({"tokenizer_class": "T5Tokenizer"})"),
                               Hub::YYJSONParser::parseToConfig(
                                   R"({"pre_tokenizer": {"type": "WhitespaceSplit"},
                                       "model": {"type": "Unigram", "unk_id": 0, "vocab": [)" +
                                   vocab + "]}}"),
                               true);
}

void encodeWordPiece(benchmark::State& state)
{
    static const PreTrainedTokenizer tokenizer = wordPieceFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizer.encode(sampleText(), false));
    state.SetBytesProcessed(static_cast<int64_t>(sampleText().size()) * state.iterations());
}

void encodeUnigram(benchmark::State& state)
{
    static const PreTrainedTokenizer tokenizer = unigramFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizer.encode(sampleText(), false));
    state.SetBytesProcessed(static_cast<int64_t>(sampleText().size()) * state.iterations());
}

} // namespace

BENCHMARK(encodeWordPiece)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeUnigram)->Unit(benchmark::kMillisecond);
