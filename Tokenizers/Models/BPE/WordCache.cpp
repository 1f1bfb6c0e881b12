#include "Tokenizers/Models/BPE/WordCache.h"

#include <functional>

namespace Tokenizers {

WordCache::WordCache() : slots_(std::make_unique<std::atomic<const Entry*>[]>(slotCount)) {}

WordCache::~WordCache()
{
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        delete slots_[slot].load(std::memory_order_relaxed);
}

const std::vector<std::string>* WordCache::find(std::string_view word) const
{
    const std::size_t hash = std::hash<std::string_view>{}(word);
    for (std::size_t probe = 0; probe < probeLimit; ++probe) {
        const Entry* entry = slots_[(hash + probe) % slotCount].load(std::memory_order_acquire);
        if (!entry)
            return nullptr;
        if (entry->hash == hash && entry->word == word)
            return &entry->tokens;
    }
    return nullptr;
}

void WordCache::remember(std::string_view word, const std::vector<std::string>& tokens)
{
    if (word.size() > longestWord || wordCount_.load(std::memory_order_relaxed) >= mostWords)
        return;
    const std::size_t hash = std::hash<std::string_view>{}(word);
    auto entry = std::make_unique<Entry>(Entry{hash, std::string(word), tokens});
    for (std::size_t probe = 0; probe < probeLimit; ++probe) {
        const Entry* taken = nullptr;
        // Publishing the entry publishes its contents to the threads that
        // load the slot.
        if (slots_[(hash + probe) % slotCount].compare_exchange_strong(taken, entry.get(), std::memory_order_release,
                                                                       std::memory_order_acquire)) {
            entry.release();
            wordCount_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // Another thread remembered the same word first.
        if (taken->hash == hash && taken->word == word)
            return;
    }
}

} // namespace Tokenizers
