#include "Platform/Paths/AbsolutePath.h"

#include "Support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using Platform::resolveAbsolutePath;

TEST(AbsolutePath, ResolvesPathsAgainstHomeAndWorkingFolder)
{
    TestSupport::ScopedEnvironment home("HOME", "/home/someone");
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(resolveAbsolutePath("/models/tiny"), "/models/tiny");
    EXPECT_EQ(resolveAbsolutePath("models"), cwd + "/models");
    EXPECT_EQ(resolveAbsolutePath("models/"), cwd + "/models");
    EXPECT_EQ(resolveAbsolutePath("~"), "/home/someone");
    EXPECT_EQ(resolveAbsolutePath("~/models"), "/home/someone/models");
    EXPECT_EQ(resolveAbsolutePath("~root/models"), "/root/models");
    EXPECT_EQ(resolveAbsolutePath("~no-such-user-here/x"), cwd + "/~no-such-user-here/x");
    TestSupport::ScopedEnvironment rootHome("HOME", "/");
    EXPECT_EQ(resolveAbsolutePath("~"), "/");
    EXPECT_EQ(resolveAbsolutePath("~/models"), "/models");
}
