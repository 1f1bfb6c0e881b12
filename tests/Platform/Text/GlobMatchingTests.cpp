#include "Platform/Text/GlobMatching.h"

#include <gtest/gtest.h>

using Platform::matching;

TEST(GlobMatching, IsCaseSensitiveAndCrossesSlashes)
{
    const std::vector<std::string> names = {"openai_whisper-tiny", "distil/whisper-large", "Whisper-base", "other"};
    EXPECT_EQ(matching(names, "*whisper*"), (std::vector<std::string>{"openai_whisper-tiny", "distil/whisper-large"}));
    EXPECT_EQ(matching(names, "other"), std::vector<std::string>{"other"});
    EXPECT_EQ(matching(names, "[unclosed"), std::vector<std::string>{});
}
