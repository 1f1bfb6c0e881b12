#include "Platform/CoreML/Kinds/CrossAttentionStore.h"

#include <utility>

namespace Platform::CoreML {

CrossAttentionStore::CrossAttentionStore(std::size_t count, std::size_t scratch, WindowMemory& memory)
    : count_(count), scratch_(scratch), memory_(memory)
{
}

std::shared_ptr<const CrossAttentionStore::Cache> CrossAttentionStore::find(const MLMultiArray& audio,
                                                                            const std::function<void(Cache&)>& compute)
{
    const auto entry = entryFor(audio);
    // Outside the lock: other arrays are served while this one is computed,
    // and callers of this one wait for the first.
    std::call_once(entry->computed, [&] { compute(entry->cache); });
    return {entry, &entry->cache};
}

std::shared_ptr<CrossAttentionStore::Entry> CrossAttentionStore::entryFor(const MLMultiArray& audio)
{
    std::lock_guard lock(mutex_);
    auto entry = std::static_pointer_cast<Entry>(audio.attached(owner_));
    if (entry && entry->version == audio.version())
        return entry;
    // An older version can never be asked for again: it leaves the array
    // first, so that its memory, unless a step still reads it, serves the new one.
    entry.reset();
    audio.attach(owner_, nullptr);
    const std::size_t bytes = 2 * count_ * sizeof(Platform::ML::Float16) + scratch_ * sizeof(float);
    entry = std::make_shared<Entry>(Cache(memory_.take(bytes), count_), audio.version());
    audio.attach(owner_, entry);
    return entry;
}

} // namespace Platform::CoreML
