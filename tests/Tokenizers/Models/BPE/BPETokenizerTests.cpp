#include "Tokenizers/Models/BPE/BPETokenizer.h"

#include "Hub/Config/YYJSONParser.h"
#include "Tokenizers/ConfigurationError.h"
#include "Tokenizers/TokenizerError.h"

#include <gtest/gtest.h>

using namespace Tokenizers;
using Hub::YYJSONParser::parseToConfig;

namespace {

const Hub::Config tokenizerConfig = parseToConfig(R"({"unk_token": {"content": "<unk>"}, "eos_token": "</s>"})");

BPETokenizer model(std::string_view modelJSON, const AddedTokenIds& added = {},
                   const Hub::Config& configuration = tokenizerConfig)
{
    return BPETokenizer(configuration, parseToConfig(R"({"model": )" + std::string(modelJSON) + "}"), added);
}

} // namespace

TEST(BPETokenizer, TokenizesMergedPiecesAndWritesUnknownOnesAsBytes)
{
    const BPETokenizer bpe = model(R"({"merges": ["l o", ["lo", "w"], "\u2581 x", "e"],
        "vocab": {"low": 5, "e": 6, "r": 7, "<unk>": 0, "</s>": 2, "x": 1.5}})");
    EXPECT_EQ(bpe.bpe("lower"), (std::vector<std::string>{"low", "e", "r"}));
    EXPECT_EQ(bpe.tokenize("lower"), (std::vector<std::string>{"low", "e", "r"}));
    // A piece outside the vocabulary, or one that is the unknown token, becomes byte tokens.
    EXPECT_EQ(bpe.tokenize("\u2581"), (std::vector<std::string>{"<0xE2>", "<0x96>", "<0x81>"}));
    EXPECT_EQ(bpe.tokenize("<unk>"), BPETokenizer::hexaEncode("<unk>"));
    EXPECT_EQ(bpe.tokenize("e"), (std::vector<std::string>{"e"}));
    EXPECT_EQ(bpe.convertTokenToId("nope"), 0);
    EXPECT_EQ(bpe.convertTokenToId("x"), 0); // a value that is no integer is no entry
    EXPECT_EQ(bpe.convertIdToToken(5), "low");
    EXPECT_EQ(bpe.convertIdToToken(99), std::nullopt);
    EXPECT_EQ(bpe.unknownToken(), "<unk>");
    EXPECT_EQ(bpe.unknownTokenId(), 0);
    EXPECT_EQ(bpe.eosTokenId(), 2);
    EXPECT_EQ(bpe.bosToken(), std::nullopt);
    EXPECT_FALSE(bpe.fuseUnknownTokens());
}

TEST(BPETokenizer, AddedTokensReplaceVocabularyIdsAndTextsCompareExactly)
{
    const BPETokenizer bpe = model(R"({"merges": [], "vocab": {"a": 1, "\u00E9": 2}})", {{"a", 7}, {"<s>", 8}},
                                   parseToConfig(R"({"fuse_unk": true})"));
    EXPECT_EQ(bpe.convertTokenToId("a"), 7);
    EXPECT_EQ(bpe.convertTokenToId("<s>"), 8);
    EXPECT_EQ(bpe.convertTokenToId("\u00E9"), 2);
    EXPECT_EQ(bpe.convertTokenToId("e\u0301"), std::nullopt); // no unknown token either
    EXPECT_TRUE(bpe.fuseUnknownTokens());
}

TEST(BPETokenizer, MergesCodePointsAndKeepsEveryPieceOfAWord)
{
    const BPETokenizer bpe = model(R"({"merges": [["\u2581", "\u2581"], ["a", " "]],
        "vocab": {"<unk>": 0, "a": 1, "\u2581": 2, "\u0301": 3, " ": 4, "\u2581\u2581": 5, "b": 6}})");
    // "\u2581" followed by a combining mark is two pieces, each in the vocabulary.
    EXPECT_EQ(bpe.tokenize("a\u2581\u0301b"), (std::vector<std::string>{"a", "\u2581", "\u0301", "b"}));
    EXPECT_EQ(bpe.tokenize("\u2581\u2581\u0301"), (std::vector<std::string>{"\u2581\u2581", "\u0301"}));
    // A piece holding a space stays one piece.
    EXPECT_EQ(bpe.bpe("a b"), (std::vector<std::string>{"a ", "b"}));
    EXPECT_EQ(bpe.tokenize(" "), (std::vector<std::string>{" "}));
}

TEST(BPETokenizer, TakesAPreTokenInTheVocabularyWholeOnlyWhenMergesAreIgnored)
{
    // The merges end on "l" "ow", but "low" is an entry of its own.
    const std::string entries =
        R"("merges": ["o w"], "vocab": {"<unk>": 0, "l": 1, "o": 2, "w": 3, "ow": 4, "low": 5})";
    const struct {
        const char* flag;
        std::vector<std::string> low;
    } cases[] = {
        {"", {"l", "ow"}},
        {R"(, "ignore_merges": false)", {"l", "ow"}},
        {R"(, "ignore_merges": true)", {"low"}},
        {R"(, "ignoreMerges": true)", {"low"}},
        {R"(, "ignore_merges": "true")", {"l", "ow"}}, // only a JSON true counts
        {R"(, "ignore_merges": 1)", {"l", "ow"}},
    };
    for (const auto& c : cases) {
        const BPETokenizer bpe = model("{" + entries + c.flag + "}");
        EXPECT_EQ(bpe.tokenize("low"), c.low) << c.flag;
        // A pre-token outside the vocabulary, or the unknown token's text, is merged as ever.
        EXPECT_EQ(bpe.tokenize("lowl"), (std::vector<std::string>{"l", "ow", "l"})) << c.flag;
        EXPECT_EQ(bpe.tokenize("<unk>"), BPETokenizer::hexaEncode("<unk>")) << c.flag;
    }
}

TEST(BPETokenizer, RefusesDataWithoutMergesOrVocabulary)
{
    try {
        model(R"({"vocab": {}})");
        FAIL() << "built without merges";
    } catch (const ConfigurationError& error) {
        EXPECT_STREQ(error.what(), "BPETokenizer requires merges");
        EXPECT_EQ(error.keyPath(), (std::vector<std::string>{"model", "merges"}));
    }
    for (const char* modelJSON : {R"({"merges": [], "vocab": ["a"]})", R"({"merges": []})"}) {
        try {
            model(modelJSON);
            ADD_FAILURE() << "built without a vocabulary: " << modelJSON;
        } catch (const TokenizerError& error) {
            EXPECT_EQ(error.kind(), TokenizerError::Kind::missingVocab);
        }
    }
}

TEST(BPETokenizer, ReadsBothFormsOfMergesEntries)
{
    const auto merges = BPETokenizer::mergesFromConfig(parseToConfig(R"(["a b", ["c", "d", 3, "e"], "f  g", "h", 4])"));
    ASSERT_TRUE(merges);
    EXPECT_EQ(*merges, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d", "e"}, {"f", "", "g"}, {"h"}}));
    EXPECT_FALSE(BPETokenizer::mergesFromConfig(parseToConfig(R"({"a": "b"})")));
}
