#include "Platform/CoreML/Kinds/WindowMemory.h"

#include <gtest/gtest.h>

using Platform::CoreML::WindowMemory;

// A block given back serves the next request it holds, the smallest that
// fits first; blocks lent at once are apart.
TEST(WindowMemory, LendsBlocksBackAndForthWithoutMakingNewOnes)
{
    WindowMemory memory;
    std::byte* large = nullptr;
    std::byte* small = nullptr;
    {
        const auto first = memory.take(3 << 20);
        const auto second = memory.take(1 << 20);
        EXPECT_NE(first.data(), second.data());
        large = first.data();
        small = second.data();
    }
    EXPECT_EQ(memory.freeBytes(), std::size_t{4} << 20);
    EXPECT_EQ(memory.take(1000).data(), small);
    EXPECT_EQ(memory.take(2 << 20).data(), large);
    const auto larger = memory.take(5 << 20);
    EXPECT_EQ(larger.size(), std::size_t{5} << 20);
    EXPECT_EQ(memory.freeBytes(), std::size_t{4} << 20);
}
