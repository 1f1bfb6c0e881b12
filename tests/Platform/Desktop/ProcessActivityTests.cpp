#include "Platform/Desktop/ProcessActivity.h"

#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that wakes every millisecond and goes back to sleep, as a program
// whose event loop handles a timer does.
pid_t startNapper()
{
    const pid_t child = fork();
    if (child == 0)
        for (;;)
            usleep(1000);
    return child;
}

bool activityComesTo(pid_t process, bool waiting)
{
    return TestSupport::waitUntil([&] {
        const std::optional<Platform::ProcessActivity> activity = Platform::processActivity(process);
        return activity && activity->waiting == waiting;
    });
}

} // namespace

TEST(ProcessActivity, TellsAWaitingProcessFromAStoppedOneAndCountsItsWaits)
{
    const pid_t napper = startNapper();
    ASSERT_GT(napper, 0);
    ASSERT_TRUE(activityComesTo(napper, true));
    const std::uint64_t waits = Platform::processActivity(napper)->waits;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return Platform::processActivity(napper)->waits > waits; }));

    kill(napper, SIGSTOP);
    EXPECT_TRUE(activityComesTo(napper, false)) << "stopped";
    kill(napper, SIGCONT);
    EXPECT_TRUE(activityComesTo(napper, true));

    kill(napper, SIGKILL);
    waitpid(napper, nullptr, 0);
    EXPECT_EQ(Platform::processActivity(napper), std::nullopt) << "gone";
    EXPECT_FALSE(Platform::processActivity(getpid())->waiting) << "this thread is running";
}
