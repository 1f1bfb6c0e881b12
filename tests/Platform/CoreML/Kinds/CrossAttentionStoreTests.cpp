#include "Platform/CoreML/Kinds/CrossAttentionStore.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Platform::CoreML;

namespace {

constexpr std::size_t kCount = 1000;

// A computation that fills the cache with `value`, noting where its keys live.
struct Fill {
    Platform::ML::Float16 value;
    const Platform::ML::Float16* keys = nullptr;

    void operator()(CrossAttentionStore::Cache& cache)
    {
        std::fill_n(cache.keys(), kCount, value);
        std::fill_n(cache.values(), kCount, value);
        keys = cache.keys();
    }
};

} // namespace

// A new version of an array takes over the memory of the entry it replaces,
// but never while a step still reads it.
TEST(CrossAttentionStore, ReusesTheMemoryOfADroppedEntryNobodyReads)
{
    WindowMemory memory;
    CrossAttentionStore store(kCount, 0, memory);
    MLMultiArray audio({1}, MLMultiArrayDataType::float16);
    Fill first{Platform::ML::Float16(1.0f)};
    store.find(audio, std::ref(first));

    audio.mutableBytes();
    Fill second{Platform::ML::Float16(2.0f)};
    const auto held = store.find(audio, std::ref(second));
    EXPECT_EQ(second.keys, first.keys);

    const MLMultiArray other({1}, MLMultiArrayDataType::float16);
    Fill third{Platform::ML::Float16(3.0f)};
    store.find(other, std::ref(third));
    EXPECT_NE(third.keys, second.keys);
    EXPECT_EQ(held->keys(), second.keys);
    EXPECT_EQ(static_cast<float>(held->keys()[0]), 2.0f);
}

// The keys and values of an array are computed once while it lives, and
// their memory goes back to the shelf with the array, for the next window.
TEST(CrossAttentionStore, KeysAndValuesLiveAsLongAsTheirArray)
{
    WindowMemory memory;
    CrossAttentionStore store(kCount, 0, memory);
    int computed = 0;
    const auto count = [&](CrossAttentionStore::Cache&) { ++computed; };
    {
        const MLMultiArray audio({1}, MLMultiArrayDataType::float16);
        store.find(audio, count);
        store.find(audio, count);
        EXPECT_EQ(memory.freeBytes(), 0u);
    }
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(memory.freeBytes(), 2 * kCount * sizeof(Platform::ML::Float16));
}
