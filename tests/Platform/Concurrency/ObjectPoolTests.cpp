#include "Platform/Concurrency/ObjectPool.h"

#include <gtest/gtest.h>

namespace {

// A pool of integers numbered in the order they are made.
struct CountingPool {
    int made = 0;
    Platform::ObjectPool<int> pool{[this] { return std::make_unique<int>(++made); }};
};

TEST(ObjectPool, APreparedObjectServesTheFirstCallerWithoutMakingAnother)
{
    CountingPool counting;
    counting.pool.prepare();
    EXPECT_EQ(counting.made, 1);
    {
        const auto first = counting.pool.take();
        EXPECT_EQ(*first, 1);
        // A caller at the same time gets an object of its own.
        const auto second = counting.pool.take();
        EXPECT_EQ(*second, 2);
    }
    EXPECT_EQ(counting.made, 2);
    // Both came back: later callers reuse them.
    const auto again = counting.pool.take();
    EXPECT_EQ(counting.made, 2);
}

TEST(ObjectPool, ADiscardedObjectIsNotLentAgain)
{
    CountingPool counting;
    {
        auto broken = counting.pool.take();
        broken.discard();
    }
    EXPECT_EQ(*counting.pool.take(), 2);
}

} // namespace
