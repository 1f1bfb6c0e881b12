#include "Platform/Desktop/ProcessActivity.h"

#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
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

bool stoppedComesTo(pid_t process, bool stopped)
{
    return TestSupport::waitUntil([&] {
        const std::optional<Platform::ProcessActivity> activity = Platform::processActivity(process);
        return activity && activity->stopped == stopped;
    });
}

} // namespace

TEST(ProcessActivity, TellsAStoppedProcessFromARunningOneAndAGoneOne)
{
    const pid_t napper = startNapper();
    ASSERT_GT(napper, 0);
    EXPECT_TRUE(stoppedComesTo(napper, false));

    kill(napper, SIGSTOP);
    EXPECT_TRUE(stoppedComesTo(napper, true));
    kill(napper, SIGCONT);
    EXPECT_TRUE(stoppedComesTo(napper, false));

    kill(napper, SIGKILL);
    waitpid(napper, nullptr, 0);
    EXPECT_EQ(Platform::processActivity(napper), std::nullopt) << "gone";
}

// Two children that never sleep, pinned to the processor this one runs on,
// wait for it in turn.
TEST(ProcessActivity, CountsTheTimeAProcessWasReadyToRunWithoutAProcessor)
{
    if (access("/proc/self/schedstat", R_OK) != 0)
        GTEST_SKIP() << "the kernel keeps no scheduler statistics";
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pid_t spinners[2];
    for (pid_t& spinner : spinners) {
        spinner = fork();
        if (spinner == 0) {
            sched_setaffinity(0, sizeof one, &one);
            for (;;) {}
        }
    }
    const std::chrono::nanoseconds before = Platform::processActivity(spinners[0])->waitedForProcessor;
    const bool waited = TestSupport::waitUntil([&] {
        return Platform::processActivity(spinners[0])->waitedForProcessor - before > std::chrono::milliseconds(100);
    });
    for (const pid_t spinner : spinners) {
        kill(spinner, SIGKILL);
        waitpid(spinner, nullptr, 0);
    }
    EXPECT_TRUE(waited);
}
