#include "Tokenizers/Models/WordPiece/BertTokenizer.h"

#include "Hub/Config/YYJSONParser.h"
#include "Tokenizers/PreTrainedTokenizer.h"
#include "Tokenizers/TokenizerError.h"

#include <gtest/gtest.h>

using namespace Tokenizers;
using Hub::YYJSONParser::parseToConfig;
using Tokens = std::vector<std::string>;

namespace {

BertTokenizer bert(std::string_view vocabJSON, std::string_view configurationJSON = "{}",
                   std::string_view addedTokensJSON = "[]", const AddedTokenIds& added = {})
{
    return BertTokenizer(parseToConfig(configurationJSON),
                         parseToConfig(R"({"model": {"vocab": )" + std::string(vocabJSON) + R"(}, "added_tokens": )" +
                                       std::string(addedTokensJSON) + "}"),
                         added);
}

} // namespace

TEST(WordpieceTokenizer, TakesTheLongestPiecesAndGivesUpOnAWordThatCannotBeCovered)
{
    const auto vocab = std::make_shared<const VocabularyTable>(
        TextMap<int>{{"un", 0}, {"##aff", 1}, {"##able", 2}, {"a", 3}, {"##a", 4}, {"##\u0301", 5}});
    const WordpieceTokenizer pieces(vocab);
    EXPECT_EQ(pieces.tokenize("unaffable"), (Tokens{"un", "##aff", "##able"}));
    EXPECT_EQ(pieces.tokenize("unaffz"), (Tokens{"[UNK]"})) << "pieces found so far are dropped";
    EXPECT_EQ(pieces.tokenize(""), Tokens{});
    EXPECT_EQ(pieces.tokenize(std::string(100, 'a')).size(), 100u);
    EXPECT_EQ(pieces.tokenize(std::string(101, 'a')), (Tokens{"[UNK]"}));
    // Pieces and the length limit count code points: a combining accent is a
    // piece of its own, and 50 accented letters are 100 code points.
    EXPECT_EQ(pieces.tokenize("a\u0301a"), (Tokens{"a", "##\u0301", "##a"}));
    std::string accented;
    for (int index = 0; index < 50; ++index)
        accented += "a\u0301";
    EXPECT_EQ(pieces.tokenize(accented).size(), 100u);
    EXPECT_EQ(pieces.tokenize(accented + "a"), (Tokens{"[UNK]"})) << "101 code points in 51 letters";
    EXPECT_EQ(pieces.tokenize("a\u00E1"), (Tokens{"[UNK]"})) << "the composed letter is no vocabulary entry";
}

TEST(BasicTokenizer, CutsAtWhiteSpaceAndPunctuationAndKeepsTheMarkers)
{
    const BasicTokenizer lowering(true);
    EXPECT_EQ(lowering.tokenize("[CLS] Hello, world!"), (Tokens{"[CLS]", "hello", ",", "world", "!"}));
    EXPECT_EQ(lowering.tokenize("a$b\tc\u00A0d"), (Tokens{"a", "$", "b", "c", "d"}));
    EXPECT_EQ(lowering.tokenize("a\nb"), (Tokens{"a\nb"})) << "a line break separates nothing";
    EXPECT_EQ(lowering.tokenize("Caf\u00E9 \u00C5NGSTR\u00D6M"), (Tokens{"cafe", "angstrom"}));
    EXPECT_EQ(lowering.tokenize("\u00BFQu\u00E9?"), (Tokens{"\u00BF", "que", "?"}));
    // Stripping accents leaves a Hangul syllable as its letters, as the BERT
    // normalizer does, never composed again.
    EXPECT_EQ(lowering.tokenize("\uC548"), (Tokens{"\u110B\u1161\u11AB"}));
    const BasicTokenizer keeping(false);
    EXPECT_EQ(keeping.tokenize("Caf\u00E9 [cls]"), (Tokens{"Caf\u00E9", "[", "cls", "]"}));
    EXPECT_EQ(keeping.tokenize("x!\u0301y"), (Tokens{"x", "!", "\u0301y"}))
        << "a mark after punctuation is no punctuation";
}

TEST(BertTokenizer, TokenizesWithChineseCharactersAsWordsAndConvertsUnknownTextsToUnk)
{
    const BertTokenizer model = bert(R"({"[UNK]": 0, "[CLS]": 1, "hello": 2, ",": 3, "a": 4, "\u4E2D": 5, "b": 6,
                                         "skipped": 1.5})");
    EXPECT_EQ(model.tokenize("[CLS] Hello, zzz"), (Tokens{"[CLS]", "hello", ",", "[UNK]"}));
    EXPECT_EQ(model.tokenize("a\u4E2Db"), (Tokens{"a", "\u4E2D", "b"}));
    EXPECT_EQ(model.convertTokenToId("skipped"), 0) << "an entry that is no integer is no entry";
    EXPECT_EQ(model.convertIdToToken(5), "\u4E2D");
    EXPECT_EQ(model.convertIdToToken(9), std::nullopt);
    EXPECT_EQ(model.unknownToken(), "[UNK]");
    EXPECT_EQ(model.unknownTokenId(), 0);

    const BertTokenizer whole = bert(R"({"a": 4, "b": 6, "a\u4E2Db": 7})", R"({"handle_chinese_chars": false})");
    EXPECT_EQ(whole.tokenize("a\u4E2Db"), (Tokens{"a\u4E2Db"}));
    EXPECT_EQ(whole.unknownTokenId(), std::nullopt);
    EXPECT_EQ(whole.convertTokenToId("zzz"), std::nullopt);
}

TEST(BertTokenizer, AddedTokensTakeTheirIdsAndObjectTokensCountAsAbsent)
{
    const BertTokenizer model =
        bert(R"({"[UNK]": 0, "[SEP]": 1, "x": 2})",
             R"({"bos_token": {"content": "[SEP]"}, "eos_token": "[SEP]", "fuse_unk": true})",
             R"([{"id": 9, "content": "x"}, {"content": "no id"}, {"id": 10, "content": "y"}])", {{"y", 11}});
    EXPECT_EQ(model.convertTokenToId("x"), 9);
    EXPECT_EQ(model.convertIdToToken(9), "x");
    EXPECT_EQ(model.convertTokenToId("y"), 11) << "the argument's added tokens come last";
    EXPECT_EQ(model.convertTokenToId("no id"), 0);
    EXPECT_EQ(model.bosToken(), std::nullopt);
    EXPECT_EQ(model.bosTokenId(), std::nullopt);
    EXPECT_EQ(model.eosTokenId(), 1);
    EXPECT_TRUE(model.fuseUnknownTokens());

    EXPECT_THROW(
        try { bert("[]"); } catch (const TokenizerError& error) {
            EXPECT_EQ(error.kind(), TokenizerError::Kind::missingVocab);
            throw;
        },
        TokenizerError);
}

// A BERT-style file as published: the normalizer lower-cases and strips
// accents, the words are cut at white space and punctuation, and the
// vocabulary holds the code points that decomposed Hangul and Devanagari
// leave, word-internal ones marked "##".
TEST(BertTokenizer, AFileWhoseVocabularyHoldsCodePointsGivesThemForEveryScript)
{
    const PreTrainedTokenizer file(parseToConfig(R"({"tokenizer_class": "BertTokenizer", "do_lower_case": true})"),
                                   parseToConfig(R"({
            "normalizer": {"type": "BertNormalizer", "clean_text": true, "handle_chinese_chars": true,
                           "strip_accents": null, "lowercase": true},
            "pre_tokenizer": {"type": "BertPreTokenizer"},
            "decoder": {"type": "WordPiece", "prefix": "##", "cleanup": true},
            "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                      "max_input_chars_per_word": 100,
                      "vocab": {"[UNK]": 0, "x": 1, "##y": 2, "\u110B": 3, "##\u1161": 4, "##\u11AB": 5,
                                "##\u1102": 6, "##\u1167": 7, "##\u11BC": 8, "\u0926": 9, "##\u0928": 10,
                                "##\u093F": 11, "##\u092F": 12, "##\u093E": 13}}})"),
                                   true);
    const struct {
        const char* text;
        Tokens pieces;
    } cases[] = {
        // Format characters are dropped, not kept in their neighbour's cluster.
        {"X\u200DY", {"x", "##y"}},
        {"x\u00ADyy\u200B", {"x", "##y", "##y"}},
        // Three jamo make one cluster but are three vocabulary entries.
        {"\uC548\uB155", {"\u110B", "##\u1161", "##\u11AB", "##\u1102", "##\u1167", "##\u11BC"}},
        // The non-spacing vowel sign goes; the spacing ones are pieces of their own.
        {"\u0926\u0941\u0928\u093F\u092F\u093E", {"\u0926", "##\u0928", "##\u093F", "##\u092F", "##\u093E"}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(file.tokenize(text), pieces) << text;
}
