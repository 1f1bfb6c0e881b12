// Tokenizers built from published tokenizer files that the test set-up
// fetches (scripts/fetch-tokenizer-files); tests skip when a file is absent.
#include "Tokenizers/PublishedTokenizers.h"

#include <gtest/gtest.h>

using namespace Tokenizers;

namespace {

using TestSupport::mixedScripts;
using TestSupport::publishedTokenizer;

} // namespace

TEST(PublishedTokenizerFiles, BuildStrictAndKeepTheirSpecialTokensWhole)
{
    const std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"llama3", "<|begin_of_text|>", 128000},
        {"qwen3", "<|im_end|>", 151645},
        {"gemma3", "<bos>", 2},
    };
    for (const auto& [name, special, id] : cases) {
        const PreTrainedTokenizer* tokenizer = publishedTokenizer(name);
        if (!tokenizer) {
            std::cout << "The " << name << " tokenizer files are absent: skipped\n";
            continue;
        }
        EXPECT_EQ(tokenizer->convertTokenToId(special), id) << name;
        const std::vector<int> ids = tokenizer->encode("one" + special + "two", false);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << name;
        EXPECT_EQ(tokenizer->decode(ids), "one" + special + "two") << name;
        EXPECT_EQ(tokenizer->decode(ids, true), "onetwo") << name;
    }
}

TEST(PublishedTokenizerFiles, DecodeWhatTheyEncodeInEveryScript)
{
    for (const std::string name : {"llama3", "qwen3", "gemma3"})
        if (const PreTrainedTokenizer* tokenizer = publishedTokenizer(name)) {
            EXPECT_EQ(tokenizer->decode(tokenizer->encode(mixedScripts, false)), mixedScripts) << name;
        }
}

TEST(PublishedTokenizerFiles, GiveTheIdsTheirModelsWereTrainedWith)
{
    // Merges over code points compared exactly: a combining mark, a joiner or
    // a variation selector is a piece of its own where the vocabulary has no
    // entry for the whole cluster, and a space before a combining mark is a
    // space. Where the model section ignores merges, a word in the vocabulary
    // is one token.
    const struct {
        const char* file;
        const char* text;
        std::vector<int> ids;
    } cases[] = {
        {"gemma3", "e\u0301t\u00e9 caf\u00e9 cafe\u0301", {236744, 238288, 51535, 33443, 24364, 238288}},
        {"gemma3", "a \u0301b", {236746, 222461, 236763}},
        {"gemma3",
         "family \U0001F468\u200d\U0001F469\u200d\U0001F467",
         {10774, 236743, 243874, 237243, 243767, 237243, 244814}},
        {"gemma3", "keycap 1\ufe0f\u20e3", {2478, 5565, 236743, 236770, 196645}},
        {"gemma3", "\u21a9\ufe0e return", {245360, 240990, 994}},
        {"llama3", " Ti\u1ebfng", {124942}},
        {"llama3", " D\u00fcnya", {110920}},
    };
    for (const auto& c : cases) {
        const PreTrainedTokenizer* tokenizer = publishedTokenizer(c.file);
        if (!tokenizer) {
            std::cout << "The " << c.file << " tokenizer files are absent: skipped\n";
            continue;
        }
        EXPECT_EQ(tokenizer->encode(c.text, false), c.ids) << c.file << ": " << c.text;
        EXPECT_EQ(tokenizer->decode(c.ids), c.text) << c.file;
    }
}

TEST(PublishedTokenizerFiles, KeepWhiteSpaceTokensWholeAmongThousandsOfAddedTokens)
{
    const PreTrainedTokenizer* gemma = publishedTokenizer("gemma3");
    if (!gemma)
        GTEST_SKIP() << "The gemma3 tokenizer files are absent";
    // Runs of line breaks and of spaces are added tokens of their own there.
    const std::vector<std::string> tokens = gemma->tokenize("a\n\n\nb    c");
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "\n\n\n"), tokens.end());
    EXPECT_EQ(gemma->decode(gemma->encode("a\n\n\nb    c", false)), "a\n\n\nb    c");
}
