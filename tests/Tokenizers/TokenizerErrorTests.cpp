#include "Tokenizers/TokenizerError.h"

#include "Tokenizers/TokenizerFailures.h"

#include <gtest/gtest.h>

#include <functional>

using Tokenizers::TokenizerError;

TEST(TokenizerError, DescribesEachCase)
{
    const std::pair<TokenizerError, const char*> cases[] = {
        {TokenizerError::unsupportedTokenizer("X"), "The tokenizer type 'X' is not supported."},
        {TokenizerError::chatTemplate("m"), "Chat template error: m"},
        {TokenizerError::tooLong("m"), "Input is too long: m"},
        {TokenizerError::mismatchedConfig("m"), "Tokenizer configuration mismatch: m"},
        {TokenizerError::missingConfig(), "Tokenizer configuration is missing."},
        {TokenizerError::missingTokenizerClassInConfig(), "The tokenizer class is not specified in the configuration."},
        {TokenizerError::missingVocab(), "Vocabulary file is missing from the tokenizer configuration."},
        {TokenizerError::malformedVocab(), "The vocabulary file is malformed or corrupted."},
        {TokenizerError::missingChatTemplate(),
         "This tokenizer does not have a chat template, and no template was passed."},
        {TokenizerError::searchFailed("Encoding", "m"), "Encoding failed: m"},
        {TokenizerError::outOfMemory("Decoding"), "Decoding ran out of memory"},
    };
    for (const auto& [error, description] : cases)
        EXPECT_STREQ(error.what(), description);
    EXPECT_EQ(TokenizerError::unsupportedTokenizer("X").payload(), "X");
}

TEST(TokenizerError, IsWhatASearchThatCannotFinishAndMemoryRunningOutBecome)
{
    const struct {
        std::function<int()> work;
        TokenizerError::Kind kind;
        const char* description;
    } cases[] = {
        {[]() -> int { throw Platform::RegexSearchError("the search stopped"); }, TokenizerError::Kind::searchFailed,
         "Encoding failed: the search stopped"},
        {[]() -> int { throw std::bad_alloc(); }, TokenizerError::Kind::outOfMemory, "Encoding ran out of memory"},
    };
    for (const auto& c : cases) {
        try {
            Tokenizers::failingAsTokenizerError("Encoding", c.work);
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const TokenizerError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_STREQ(error.what(), c.description);
        }
    }
    EXPECT_EQ(Tokenizers::failingAsTokenizerError("Encoding", [] { return 7; }), 7);
}
