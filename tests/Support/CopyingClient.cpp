#include "Support/CopyingClient.h"

#include "Support/Waiting.h"

#include <QByteArray>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

extern char** environ;

namespace TestSupport {

namespace {

std::string hex(const std::string& text)
{
    return QByteArray::fromStdString(text).toHex().toStdString();
}

} // namespace

CopyingClient::CopyingClient(Answers answering)
{
    std::array<int, 2> commands{};
    std::array<int, 2> answers{};
    if (pipe2(commands.data(), O_CLOEXEC) != 0 || pipe2(answers.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the copying client's pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    char program[] = QEL_COPYING_CLIENT_PATH;
    char answer[] = "--answer";
    char offeredForms[] = "offered-forms";
    char formListAlone[] = "form-list";
    char* arguments[] = {program, nullptr, nullptr, nullptr};
    if (answering != Answers::everyRequest) {
        arguments[1] = answer;
        arguments[2] = answering == Answers::offeredForms ? offeredForms : formListAlone;
    }
    const int failed = posix_spawn(&process_, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(commands[0]);
    close(answers[1]);
    commands_ = commands[1];
    answers_ = answers[0];
    fcntl(answers_, F_SETFL, O_NONBLOCK);
    if (failed != 0)
        throw std::runtime_error("cannot start the copying client");
    if (const std::string ready = nextLine(); ready != "ready")
        throw std::runtime_error("the copying client said \"" + ready + "\" instead of being ready");
}

CopyingClient::~CopyingClient()
{
    close(commands_); // it quits when its input ends
    close(answers_);
    if (!waitUntil([&] { return waitpid(process_, nullptr, WNOHANG) == process_; }, std::chrono::seconds(5))) {
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
    }
}

void CopyingClient::send(const std::string& command)
{
    const std::string line = command + '\n';
    if (write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("cannot reach the copying client");
}

void CopyingClient::startCopying(const std::string& text, std::chrono::microseconds after)
{
    send("copy " + std::to_string(after.count()) + ' ' + hex(text));
}

void CopyingClient::copyWhenRead(const std::string& text, Stamp stamp, bool everyTime)
{
    send(std::string("copy-when-read ") + (stamp == Stamp::now ? "now " : "previous ") +
         (everyTime ? "always " : "once ") + hex(text));
}

bool CopyingClient::waitUntilCopied()
{
    const std::string answer = nextLine();
    if (answer != "copied" && answer != "refused")
        throw std::runtime_error("the copying client said \"" + answer + "\" instead of copying");
    return answer == "copied";
}

std::string CopyingClient::nextLine()
{
    std::size_t end = std::string::npos;
    if (!waitUntil([&] {
            char buffer[256];
            for (ssize_t count; (count = read(answers_, buffer, sizeof buffer)) > 0;)
                buffered_.append(buffer, static_cast<std::size_t>(count));
            end = buffered_.find('\n');
            return end != std::string::npos;
        }))
        throw std::runtime_error("the copying client did not answer in time");
    std::string line = buffered_.substr(0, end);
    buffered_.erase(0, end + 1);
    return line;
}

} // namespace TestSupport
