#include "Tokenizers/Models/BPE/WordCache.h"

#include "Hub/Config/YYJSONParser.h"
#include "Tokenizers/Models/BPE/BPETokenizer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tokenizers;

namespace {

using Tokens = std::vector<std::string>;

// Tokens that tell which word they were remembered for.
Tokens tokensOf(const std::string& word)
{
    return {word.substr(0, 1), word + "!"};
}

} // namespace

TEST(WordCache, KeepsTheFirstShortWordsUpToItsBound)
{
    WordCache cache;
    EXPECT_EQ(cache.find("the"), nullptr);
    cache.remember("the", tokensOf("the"));
    ASSERT_NE(cache.find("the"), nullptr);
    EXPECT_EQ(*cache.find("the"), tokensOf("the"));
    EXPECT_EQ(cache.find("th"), nullptr);

    const std::string longest(WordCache::longestWord, 'y');
    const std::string tooLong(WordCache::longestWord + 1, 'x');
    cache.remember(longest, tokensOf(longest));
    cache.remember(tooLong, tokensOf(tooLong));
    EXPECT_NE(cache.find(longest), nullptr);
    EXPECT_EQ(cache.find(tooLong), nullptr);

    std::size_t found = 0;
    for (std::size_t index = 0; index < 2 * WordCache::mostWords; ++index)
        cache.remember("w" + std::to_string(index), tokensOf("w" + std::to_string(index)));
    for (std::size_t index = 0; index < 2 * WordCache::mostWords; ++index) {
        const std::string word = "w" + std::to_string(index);
        if (const Tokens* tokens = cache.find(word)) {
            EXPECT_EQ(*tokens, tokensOf(word));
            ++found;
        }
    }
    EXPECT_LE(found + 2, WordCache::mostWords);
    EXPECT_GT(found, WordCache::mostWords * 3 / 4);
    // What it kept first it still has.
    ASSERT_NE(cache.find("the"), nullptr);
    EXPECT_EQ(*cache.find("the"), tokensOf("the"));
}

TEST(WordCache, ThreadsRememberAndFindTheSameWordsAtOnce)
{
    WordCache cache;
    std::vector<std::string> words;
    for (int index = 0; index < 3000; ++index)
        words.push_back("word" + std::to_string(index % 2000));
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < wrong.size(); ++thread)
        threads.emplace_back([&, thread] {
            for (std::size_t index = 0; index < words.size(); ++index) {
                const std::string& word = words[(index * 7 + thread * 131) % words.size()];
                if (const Tokens* tokens = cache.find(word))
                    wrong[thread] += *tokens != tokensOf(word);
                else
                    cache.remember(word, tokensOf(word));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    for (int index = 0; index < 2000; ++index)
        EXPECT_NE(cache.find("word" + std::to_string(index)), nullptr);
}

TEST(WordCache, ModelsGiveRememberedWordsTheTokensTheyMergedOnEveryThread)
{
    const char* const modelJSON = R"({"model": {"merges": ["a b", "ab c", "c c", "b a"],
        "vocab": {"a": 0, "b": 1, "c": 2, "ab": 3, "abc": 4, "cc": 5, "ba": 6}}})";
    const std::vector<std::string> words = {"abc", "abcc", "cab", "ccab", "bab", "ccccc", "a", "abab", "cbaabc"};
    std::vector<Tokens> expected;
    {
        const BPETokenizer fresh({}, Hub::YYJSONParser::parseToConfig(modelJSON), {});
        for (const std::string& word : words)
            expected.push_back(fresh.tokenize(word));
    }
    const BPETokenizer shared({}, Hub::YYJSONParser::parseToConfig(modelJSON), {});
    std::vector<int> wrong(6, 0);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < wrong.size(); ++thread)
        threads.emplace_back([&, thread] {
            for (std::size_t round = 0; round < 200; ++round) {
                const std::size_t index = (round + thread) % words.size();
                wrong[thread] += shared.tokenize(words[index]) != expected[index];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
    EXPECT_EQ(expected[0], (Tokens{"abc"}));
    EXPECT_EQ(expected[1], (Tokens{"abc", "c"}));
}
