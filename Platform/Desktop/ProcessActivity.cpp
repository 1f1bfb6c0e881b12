#include "Platform/Desktop/ProcessActivity.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string>
#include <string_view>

namespace Platform {

namespace {

// Below this share of the time it wanted one, a process got almost no
// processor: a program at a load of 24 on two processors still gets some
// eight percent for each thread that wants to run, and runs, slowly; one that
// gets less than two is kept off by something (a throttled group, a realtime
// or higher-priority program) and would take seconds over a key.
constexpr long starvedShare = 50;

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    explicit operator bool() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// A file of /proc below `folder`, read at once: the kernel makes these whole
// at each read, and each is short.
std::optional<std::string> readProcFile(const Descriptor& folder, const std::string& name)
{
    const Descriptor file(openat(folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    char buffer[1024];
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(got));
}

// What a thread's stat tells: its state letter (R ready to run, T stopped by
// a signal, t by a debugger, Z and X exited) and the number of threads of its
// process.
struct ThreadStat {
    char state;
    long threads;
};

std::optional<ThreadStat> threadStat(const Descriptor& folder, const std::string& name)
{
    const std::optional<std::string> stat = readProcFile(folder, name);
    // The name in parentheses may hold anything, spaces and parentheses
    // included; the fields after it are numbers.
    const std::size_t nameEnd = stat ? stat->rfind(')') : std::string::npos;
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat->size())
        return std::nullopt;
    ThreadStat result{.state = (*stat)[nameEnd + 2], .threads = 0};
    // The thread count is the 20th field, the state the 3rd.
    std::size_t at = nameEnd + 2;
    for (int field = 3; field < 20 && at != std::string::npos; ++field)
        at = stat->find(' ', at + 1);
    if (at != std::string::npos)
        std::from_chars(stat->data() + at + 1, stat->data() + stat->size(), result.threads);
    return result;
}

bool hasExited(char state)
{
    return state == 'Z' || state == 'X';
}

// The ids of the first threads listed in /proc/PID/task, in one read of the
// folder whatever their number.
std::vector<pid_t> firstThreads(const Descriptor& tasks)
{
    std::vector<pid_t> threads;
    alignas(dirent64) char buffer[4096];
    const ssize_t got = getdents64(tasks.get(), buffer, sizeof buffer);
    for (ssize_t at = 0; at < got && threads.size() < ProcessActivity::threadsLookedAt;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        const std::string_view name(entry->d_name);
        pid_t thread = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), thread).ptr == name.data() + name.size())
            threads.push_back(thread);
        at += entry->d_reclen;
    }
    return threads;
}

// The state of the process: its first thread's, unless that has exited while
// others run on, as a program whose main function ended its own thread only:
// then a stop shows in theirs. None when all have exited.
std::optional<char> processState(const ThreadStat& first, const std::vector<std::optional<ThreadStat>>& threads)
{
    if (!hasExited(first.state))
        return first.state;
    if (first.threads <= 1)
        return std::nullopt;
    for (const std::optional<ThreadStat>& thread : threads)
        if (thread && !hasExited(thread->state))
            return thread->state;
    return std::nullopt;
}

// The processor time of all its threads, in nanoseconds, summed by the kernel
// in one call.
std::optional<std::chrono::nanoseconds> processorTime(pid_t process)
{
    clockid_t clock{};
    timespec time{};
    if (clock_getcpuclockid(process, &clock) != 0 || clock_gettime(clock, &time) != 0)
        return std::nullopt;
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace

std::optional<ProcessActivity> processActivity(pid_t process)
{
    // Each thread's own stat: the process's sums up all its threads, and
    // costs as much as they number.
    const Descriptor tasks(
        open(("/proc/" + std::to_string(process) + "/task").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!tasks)
        return std::nullopt;
    // Threads come and go while they are read.
    const std::vector<pid_t> ids = firstThreads(tasks);
    std::vector<std::optional<ThreadStat>> threads;
    for (const pid_t thread : ids)
        threads.push_back(threadStat(tasks, std::to_string(thread) + "/stat"));
    const auto listedFirst = std::find(ids.begin(), ids.end(), process);
    const std::optional<ThreadStat> first = listedFirst != ids.end()
                                                ? threads[static_cast<std::size_t>(listedFirst - ids.begin())]
                                                : threadStat(tasks, std::to_string(process) + "/stat");
    const std::optional<char> state = first ? processState(*first, threads) : std::nullopt;
    const std::optional<std::chrono::nanoseconds> time = processorTime(process);
    if (!state || !time)
        return std::nullopt;
    ProcessActivity activity{.stopped = *state == 'T' || *state == 't', .processorTime = *time, .readyThreads = {}};
    for (std::size_t thread = 0; thread < ids.size(); ++thread)
        if (threads[thread] && threads[thread]->state == 'R')
            activity.readyThreads.push_back(ids[thread]);
    return activity;
}

// The kernel adds a thread's wait for a processor to its statistics only once
// it gets one: a thread kept off the processor shows no wait at all. Ready at
// both looks it has wanted one all along, or nearly.
bool ranBetween(const ProcessActivity& before, const ProcessActivity& after, std::chrono::nanoseconds interval)
{
    if (after.stopped)
        return false;
    const bool wanted = std::any_of(after.readyThreads.begin(), after.readyThreads.end(), [&](pid_t thread) {
        return std::find(before.readyThreads.begin(), before.readyThreads.end(), thread) != before.readyThreads.end();
    });
    return !(wanted && after.processorTime - before.processorTime < interval / starvedShare);
}

} // namespace Platform
