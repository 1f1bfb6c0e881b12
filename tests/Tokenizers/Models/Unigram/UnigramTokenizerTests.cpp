#include "Tokenizers/Models/Unigram/UnigramTokenizer.h"

#include "Hub/Config/YYJSONParser.h"
#include "Tokenizers/Models/Unigram/TokenLattice.h"
#include "Tokenizers/PreTrainedTokenizer.h"
#include "Tokenizers/TokenizerError.h"

#include "Support/RepeatedText.h"
#include "Support/SmallStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace Tokenizers;
using Hub::YYJSONParser::parseToConfig;
using Tokens = std::vector<std::string>;

namespace {

UnigramTokenizer unigram(std::string_view modelJSON, std::string_view configurationJSON = "{}")
{
    return UnigramTokenizer(parseToConfig(configurationJSON),
                            parseToConfig(R"({"model": )" + std::string(modelJSON) + "}"), {});
}

std::optional<TokenizerError::Kind> failure(std::string_view modelJSON)
{
    try {
        unigram(modelJSON);
    } catch (const TokenizerError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(UnigramTokenizer, PicksTheBestScoringSegmentationAndTheLongerTokenOnATie)
{
    EXPECT_EQ(unigram(R"({"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], ["b", -1], ["ab", -2]]})").tokenize("ab"),
              (Tokens{"ab"}));
    EXPECT_EQ(unigram(R"({"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], ["b", -1], ["ab", -3]]})").tokenize("ab"),
              (Tokens{"a", "b"}));
    EXPECT_EQ(unigram(R"({"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1]]})").tokenize(""), Tokens{});
}

TEST(UnigramTokenizer, GivesUncoveredCharactersAsPiecesOfTheirOwnScoredBelowEveryToken)
{
    const UnigramTokenizer model =
        unigram(R"({"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], ["xy", -50], [" ", -2]]})",
                R"({"eos_token": {"content": "</s>"}})");
    EXPECT_FLOAT_EQ(model.unknownTokenScore(), -60);
    // "xy" at -50 beats two fallbacks at -60 each, and "zq" has no token at all.
    EXPECT_EQ(model.tokenize("axyzq"), (Tokens{"a", "xy", "z", "q"}));
    EXPECT_EQ(model.convertTokenToId("z"), 0);
    EXPECT_EQ(model.convertIdToToken(-1), std::nullopt);
    EXPECT_EQ(model.convertIdToToken(4), std::nullopt);
    EXPECT_EQ(model.convertIdToToken(2), "xy");
    EXPECT_EQ(model.bosToken(), " ");
    EXPECT_EQ(model.bosTokenId(), 3);
    EXPECT_EQ(model.eosToken(), std::nullopt);
    EXPECT_EQ(model.unknownToken(), "<unk>");
    EXPECT_TRUE(model.fuseUnknownTokens());

    const UnigramTokenizer high = unigram(R"({"unk_id": 0, "vocab": [["<unk>", 1000], ["a", 2000]]})");
    EXPECT_FLOAT_EQ(high.minScore(), 999);
    EXPECT_FLOAT_EQ(high.unknownTokenScore(), 989);
    EXPECT_EQ(high.bosTokenId(), std::nullopt);
}

TEST(UnigramTokenizer, MatchesCodeUnitsExactlySoAnotherSpellingFallsBackInsteadOfStopping)
{
    // The vocabulary spells e-acute composed; the decomposed text is another
    // spelling of the same character, whose code points no token holds.
    const UnigramTokenizer model = unigram(R"({"unk_id": 0, "vocab": [["<unk>", 0], ["\u00E9", -1], ["t", -1]]})");
    EXPECT_EQ(model.tokenize("t\u00E9"), (Tokens{"t", "\u00E9"}));
    EXPECT_EQ(model.tokenize("te\u0301"), (Tokens{"t", "e", "\u0301"}));
    EXPECT_EQ(model.convertTokenToId("\u0301"), 0);
}

// A file whose pieces are the code points of clusters: a letter and its
// combining accent, the people and the joiner of an emoji sequence, a
// consonant and its vowel sign.
TEST(UnigramTokenizer, AFileWhosePiecesAreCodePointsOfOneClusterFindsEachOfThem)
{
    const PreTrainedTokenizer file(parseToConfig(R"({"tokenizer_class": "T5Tokenizer"})"),
                                   parseToConfig(R"({"model": {"type": "Unigram", "unk_id": 0, "vocab": [
                                       ["<unk>", 0], ["x", -1], ["e", -1], ["\u0301", -1], ["\u00E9", -1],
                                       ["\ud83d\udc68", -1], ["\u200D", -1], ["\ud83d\udc69", -1], ["a", -1],
                                       ["\u0915", -1], ["\u093F", -1]]}})"),
                                   true);
    const struct {
        const char* text;
        Tokens pieces;
    } cases[] = {
        {"xe\u0301", {"x", "e", "\u0301"}},
        {"x\u00E9", {"x", "\u00E9"}},
        {"\U0001F468\u200D\U0001F469", {"\U0001F468", "\u200D", "\U0001F469"}},
        {"a\u0915\u093F", {"a", "\u0915", "\u093F"}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(file.tokenize(text), pieces) << text;
        EXPECT_EQ(file.decode(file.encode(text)), text);
    }
}

TEST(UnigramTokenizer, APieceOfAMillionCodePointsIsBuiltUsedAndFreedOnASmallStack)
{
    const std::string model = R"({"unk_id": 0, "vocab": [["<unk>", 0], ["a", -1], [")" +
                              TestSupport::repeated("a", 1'000'000) + R"(", -1]]})";
    TestSupport::onSmallStack([&] { EXPECT_EQ(unigram(model).tokenize("aaaa"), (Tokens{"a", "a", "a", "a"})); });
}

TEST(UnigramTokenizer, RefusesVocabulariesItCannotUse)
{
    const std::vector<std::pair<std::string_view, std::optional<TokenizerError::Kind>>> cases = {
        {R"({"unk_id": 0})", TokenizerError::Kind::missingVocab},
        {R"({"unk_id": 0, "vocab": {"a": 1}})", TokenizerError::Kind::missingVocab},
        {R"({"unk_id": 0, "vocab": [["x"]]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 0, "vocab": [["x", "1"]]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 0, "vocab": ["x"]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 0, "vocab": [["x", 1]]})", std::nullopt},
        {R"({"vocab": [["x", 1]]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 0.0, "vocab": [["x", 1]]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 1, "vocab": [["x", 1]]})", TokenizerError::Kind::malformedVocab},
        {R"({"unk_id": 0, "vocab": []})", TokenizerError::Kind::malformedVocab},
    };
    for (const auto& [model, expected] : cases)
        EXPECT_EQ(failure(model), expected) << model;
    EXPECT_EQ(unigram(R"({"unk_id": 0, "vocab": [["x", 1], ["x", 2]]})").convertTokenToId("x"), 0)
        << "a text listed twice converts to its first id";
}

// Against every way of cutting the text, tried one by one: random vocabularies
// over a few letters, some of them long, and random texts. Every letter is a
// token, so every text has a cut.
TEST(UnigramTokenizer, CutsTheWayWhoseScoresAddUpToTheMost)
{
    const std::vector<std::string> letters = {"a", "b", "c", "\u2581"};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::map<std::string, float> scores;
        for (const std::string& letter : letters)
            scores[letter] = -std::uniform_real_distribution<float>(4, 8)(random);
        while (scores.size() < 16) {
            std::string token;
            const int length = std::uniform_int_distribution<int>(2, 4)(random);
            for (int i = 0; i < length; ++i)
                token += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
            scores.emplace(token, -std::uniform_real_distribution<float>(1, 12)(random));
        }
        std::string vocab = R"([["<unk>", 0])";
        for (const auto& [token, score] : scores)
            vocab += R"(, [")" + token + R"(", )" + std::to_string(score) + "]";
        const UnigramTokenizer model = unigram(R"({"unk_id": 0, "vocab": )" + vocab + "]}");

        std::string text;
        const int length = std::uniform_int_distribution<int>(1, 9)(random);
        for (int i = 0; i < length; ++i)
            text += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];

        // The best total of every suffix, from the end of the text back.
        std::vector<double> best(text.size() + 1, -std::numeric_limits<double>::infinity());
        best[text.size()] = 0;
        for (size_t start = text.size(); start-- > 0;)
            for (const auto& [token, score] : scores)
                if (text.compare(start, token.size(), token) == 0 && std::isfinite(best[start + token.size()]))
                    best[start] = std::max(best[start], score + best[start + token.size()]);

        const Tokens pieces = model.tokenize(text);
        std::string joined;
        double total = 0;
        for (const std::string& piece : pieces) {
            ASSERT_TRUE(scores.contains(piece)) << text << ": " << piece;
            joined += piece;
            total += scores.at(piece);
        }
        EXPECT_EQ(joined, text);
        EXPECT_NEAR(total, best[0], 1e-3) << text;
    }
}

TEST(TokenLattice, FindsNoPathWhenAnOffsetStartsNoNode)
{
    TokenLattice lattice("ab", 1, 2);
    lattice.insert(0, 1, -1, 5);
    EXPECT_TRUE(lattice.viterbi().empty());
    lattice.insert(1, 1, -1, 6);
    const std::vector<TokenLatticeNode> path = lattice.viterbi();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[1].tokenId, 6);
    EXPECT_FLOAT_EQ(path[1].backtraceScore, -2);
    EXPECT_EQ(lattice.tokens(), (Tokens{"a", "b"}));
}

TEST(TokenLattice, NodesDescribeThemselvesWithTheirShortestExactScores)
{
    TokenLatticeNode fresh;
    fresh.tokenId = 5;
    fresh.startOffset = 2;
    fresh.length = 1;
    fresh.score = -3.5f;
    EXPECT_EQ(fresh.description(),
              "TokenLatticeNode(tokenId: 5, startOffset: 2, length: 1, score: -3.5, prev: false, backtraceScore: 0.0)");

    // A node of a path has its predecessor; 0.1f and its sum are written as
    // the floats they are, not as the doubles nearest to them.
    TokenLattice lattice("a", 1, 2);
    lattice.insert(0, 1, 0.1f, 7);
    const std::vector<TokenLatticeNode> path = lattice.viterbi();
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].description(),
              "TokenLatticeNode(tokenId: 7, startOffset: 0, length: 1, score: 0.1, prev: true, backtraceScore: 0.1)");
}
