// Unigram tokenizer files of the T5 and ALBERT kind (white space split, the
// word marker, the Unigram model, the marker decoded back), written by the
// tests and published: long runs of text are encoded whole, accents are
// stripped after decomposition and no decoded text starts with a space.
#include "Tokenizers/PreTrainedTokenizer.h"

#include "Hub/Config/YYJSONParser.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Text/TextSearch.h"
#include "Support/RepeatedText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Tokenizers;
using Hub::YYJSONParser::parseToConfig;
using TestSupport::repeated;

namespace {

const std::string marker = "\u2581";

// Ids: <unk> 0, then the vocabulary in order.
PreTrainedTokenizer writtenFile(const std::string& vocabulary, const std::string& preTokenizers,
                                const std::string& normalizer = "null")
{
    return PreTrainedTokenizer(
        parseToConfig(R"({"tokenizer_class": "T5Tokenizer"})"),
        parseToConfig(R"({"normalizer": )" + normalizer +
                      R"(, "pre_tokenizer": {"type": "Sequence", "pretokenizers": [)" + preTokenizers +
                      R"(, {"type": "WhitespaceSplit"}, {"type": "Metaspace", "replacement": "\u2581",
                          "prepend_scheme": "always"}]},
                          "decoder": {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always"},
                          "model": {"type": "Unigram", "unk_id": 0, "vocab": [["<unk>", 0], )" +
                      vocabulary + "]}}"),
        true);
}

const std::string wordsVocabulary = R"(["\u2581", -2], ["a", -1], ["\u2581hello", -1], ["\u2581world", -1])";
const int markerId = 1;
const int aId = 2;

// The published files, where they lie beside the source tree: t5 as it is,
// and albert_meld read as the T5Tokenizer its data make it (its own class
// name is not in the class table).
std::unique_ptr<PreTrainedTokenizer> publishedFile(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(QEL_SHARED_TOKENIZER_FILES) / name;
    if (!std::filesystem::exists(folder / "tokenizer.json"))
        return nullptr;
    std::string configuration = Platform::readFile(folder / "tokenizer_config.json");
    configuration = Platform::replacingOccurrences(configuration, "\"AlbertTokenizer\"", "\"T5Tokenizer\"");
    return std::make_unique<PreTrainedTokenizer>(parseToConfig(configuration),
                                                 parseToConfig(Platform::readFile(folder / "tokenizer.json")), true);
}

} // namespace

TEST(UnigramFiles, EncodeARunOfAMillionCharactersWholeWithWhatFollowsIt)
{
    const PreTrainedTokenizer file = writtenFile(wordsVocabulary, R"({"type": "Sequence", "pretokenizers": []})");
    const std::string run = repeated("a", 1'000'000);

    std::vector<int> expected(1'000'001, aId);
    expected.front() = markerId;
    EXPECT_EQ(file.encode(run), expected);

    const std::vector<std::string> tokens = file.tokenize("hello " + run + " world");
    ASSERT_EQ(tokens.size(), 1'000'003u);
    EXPECT_EQ(tokens[0], marker + "hello");
    EXPECT_EQ(tokens[1], marker);
    EXPECT_EQ(std::count(tokens.begin() + 2, tokens.end() - 1, "a"), 1'000'000);
    EXPECT_EQ(tokens.back(), marker + "world");
}

TEST(UnigramFiles, KeepEveryDigitOfARunCutByDigits)
{
    const PreTrainedTokenizer file = writtenFile(wordsVocabulary + R"(, ["1", -1])", R"({"type": "Digits"})");
    const std::string digits = repeated("1", 1'200'000);
    EXPECT_EQ(file.decode(file.encode(digits)), digits);
    EXPECT_EQ(file.tokenize("a11 1"), (std::vector<std::string>{marker, "a", marker, "1", "1", marker, "1"}));
}

TEST(UnigramFiles, StripAccentsFromDecomposedLetters)
{
    const PreTrainedTokenizer file =
        writtenFile(R"(["\u2581cafe", -1])", R"({"type": "Sequence", "pretokenizers": []})",
                    R"({"type": "Sequence", "normalizers": [{"type": "NFKD"}, {"type": "StripAccents"},
                        {"type": "Lowercase"}]})");
    EXPECT_EQ(file.tokenize("Café"), (std::vector<std::string>{marker + "cafe"}));
}

TEST(PublishedUnigramFiles, EncodeALongRunWholeAndDecodeItBack)
{
    const std::string text = "hello " + repeated("a", 1'000'000) + " world";
    for (const std::string name : {"t5", "albert_meld"}) {
        const std::unique_ptr<PreTrainedTokenizer> file = publishedFile(name);
        if (!file)
            GTEST_SKIP() << "The published tokenizer files are absent";
        const std::vector<int> ids = file->encode(text, false);
        EXPECT_EQ(ids.back(), file->convertTokenToId(marker + "world")) << name;
        EXPECT_EQ(file->decode(ids), text) << name;
    }
}

TEST(PublishedUnigramFiles, AlbertReadsAccentedLettersAsItWasTrainedAndDecodesWithoutALeadingSpace)
{
    const std::unique_ptr<PreTrainedTokenizer> albert = publishedFile("albert_meld");
    if (!albert)
        GTEST_SKIP() << "The published tokenizer files are absent";
    EXPECT_EQ(albert->encode("Café naïve", false), albert->encode("cafe naive", false));
    EXPECT_EQ(albert->tokenize("Café"), (std::vector<std::string>{marker + "cafe"}));
    EXPECT_EQ(albert->decode(albert->encode("a few words"), true), "a few words");
}
