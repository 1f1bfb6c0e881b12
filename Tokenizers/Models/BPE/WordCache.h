#pragma once

// The tokens of words a model has tokenized before, shared by all the
// threads that use the model. Looking a word up takes no lock and writes
// nothing, so threads that tokenize at once do not slow each other down. It
// keeps the first words it is given, up to a bound, each no longer than a
// bound, and forgets none of them while it lives.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tokenizers {

class WordCache {
public:
    WordCache();
    ~WordCache();
    WordCache(const WordCache&) = delete;
    WordCache& operator=(const WordCache&) = delete;

    // The tokens remembered for the word; none when it was not remembered.
    const std::vector<std::string>* find(std::string_view word) const;
    // Remembers the word's tokens, unless the cache is full or the word too
    // long. Any number of threads may remember and find at once.
    void remember(std::string_view word, const std::vector<std::string>& tokens);

    // Words of more bytes are not kept: they are rare, and each would hold
    // much memory.
    static constexpr std::size_t longestWord = 64;
    static constexpr std::size_t mostWords = 1 << 14;

private:
    struct Entry {
        std::size_t hash;
        std::string word;
        std::vector<std::string> tokens;
    };

    // An open-addressing table at most half full, so that a look-up probes
    // few slots; an entry, once in its slot, never changes or moves.
    static constexpr std::size_t slotCount = 2 * mostWords;
    static constexpr std::size_t probeLimit = 16;

    std::unique_ptr<std::atomic<const Entry*>[]> slots_;
    std::atomic<std::size_t> wordCount_{0};
};

} // namespace Tokenizers
