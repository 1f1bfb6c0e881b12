#include "Platform/Desktop/ProcessActivity.h"

#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Platform::ProcessActivity;
using namespace std::chrono_literals;

namespace {

// A process of the test's own, killed with it.
class Child {
public:
    // Runs `body` in a forked child, which never returns from it.
    template <class Body>
    explicit Child(Body body) : pid_(fork())
    {
        if (pid_ == 0) {
            body();
            _exit(0);
        }
    }
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    std::optional<ProcessActivity> activity() const { return Platform::processActivity(pid_); }
    void signal(int number) const { kill(pid_, number); }
    void end()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

[[noreturn]] void spin()
{
    for (;;)
        asm volatile("" ::: "memory");
}

// Wakes every millisecond and goes back to sleep, as an event loop handling a
// timer does.
[[noreturn]] void nap()
{
    for (;;)
        usleep(1000);
}

void pinToProcessor(int processor)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Starts a second thread of the calling process that spins, made by the
// kernel alone: a forked child of a test process that runs threads may not
// start one through the C library, nor call into it from one.
void startSpinningThread()
{
    constexpr std::size_t stackSize = 64 * 1024;
    void* stack = mmap(nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    clone([](void*) -> int { spin(); }, static_cast<char*>(stack) + stackSize,
          CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM, nullptr);
}

// Its first thread ends itself only, as a main function ending with
// pthread_exit does, while a second one spins on: the first is left a zombie.
[[noreturn]] void runOnAfterTheFirstThreadExits()
{
    startSpinningThread();
    for (;;)
        syscall(SYS_exit, 0);
}

bool stoppedComesTo(const Child& child, bool stopped)
{
    return TestSupport::waitUntil([&] {
        const std::optional<ProcessActivity> activity = child.activity();
        return activity && activity->stopped == stopped;
    });
}

// Whether `child` ran over `interval` as the two looks around it tell.
bool ranOver(const Child& child, std::chrono::milliseconds interval)
{
    const std::optional<ProcessActivity> before = child.activity();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(interval);
    const std::optional<ProcessActivity> after = child.activity();
    return before && after && Platform::ranBetween(*before, *after, std::chrono::steady_clock::now() - start);
}

} // namespace

TEST(ProcessActivity, TellsAStoppedProcessFromARunningOneAndAGoneOne)
{
    for (const bool firstThreadExited : {false, true}) {
        SCOPED_TRACE(firstThreadExited ? "its first thread has exited" : "all its threads run");
        Child child(firstThreadExited ? runOnAfterTheFirstThreadExits : nap);
        ASSERT_GT(child.pid(), 0);
        EXPECT_TRUE(stoppedComesTo(child, false));
        child.signal(SIGSTOP);
        EXPECT_TRUE(stoppedComesTo(child, true));
        child.signal(SIGCONT);
        EXPECT_TRUE(stoppedComesTo(child, false));
        const pid_t pid = child.pid();
        child.end();
        EXPECT_EQ(Platform::processActivity(pid), std::nullopt) << "gone";
    }
}

TEST(ProcessActivity, AProcessWhoseThreadsHaveAllExitedIsGoneThoughNotReapedYet)
{
    Child exited([] { _exit(0); });
    ASSERT_GT(exited.pid(), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(exited.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(exited.activity(), std::nullopt);
}

// Two threads spinning on the processor they share wait for it in turn, but
// they run, as a program busy beside its events does; a program of the
// lowest priority beside them gets next to nothing, and is starved.
TEST(ProcessActivity, BusyThreadsSharingAProcessorRunAndAProgramKeptOffItIsStarved)
{
    const int processor = sched_getcpu();
    Child busy([&] {
        pinToProcessor(processor);
        startSpinningThread();
        spin();
    });
    Child starved([&] {
        pinToProcessor(processor);
        const sched_param none{};
        sched_setscheduler(0, SCHED_IDLE, &none);
        spin();
    });
    ASSERT_TRUE(busy.pid() > 0 && starved.pid() > 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const std::optional<ProcessActivity> activity = busy.activity();
        return activity && activity->readyThreads.size() == 2;
    })) << "both are ready to run at every look";
    EXPECT_TRUE(ranOver(busy, 300ms));
    EXPECT_FALSE(ranOver(starved, 300ms));
}

// The judgement alone, over 100 ms.
TEST(ProcessActivity, RunsUnlessStoppedOrReadyToRunAllAlongWithoutGettingAProcessor)
{
    struct Case {
        const char* name;
        bool stopped;
        std::vector<pid_t> readyBefore;
        std::vector<pid_t> readyAfter;
        std::chrono::milliseconds got; // by all its threads
        bool ran;
    };
    const Case cases[] = {
        {"idle", false, {}, {}, 0ms, true},
        {"busy beside its events on shared processors", false, {12, 13}, {12, 13}, 90ms, true},
        {"at a load of 24 on two processors", false, {12}, {12}, 8ms, true},
        {"woken since the first look", false, {}, {12}, 0ms, true},
        {"another thread woken since", false, {12}, {13}, 0ms, true},
        {"starved", false, {12, 13}, {13}, 1ms, false},
        {"stopped", true, {}, {}, 0ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessActivity before{.processorTime = 5s, .readyThreads = c.readyBefore};
        const ProcessActivity after{.stopped = c.stopped, .processorTime = 5s + c.got, .readyThreads = c.readyAfter};
        EXPECT_EQ(Platform::ranBetween(before, after, 100ms), c.ran);
    }
}
