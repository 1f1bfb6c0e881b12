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
#include <vector>

extern char** environ;

namespace TestSupport {

namespace {

std::string hex(const std::string& text)
{
    return QByteArray::fromStdString(text).toHex().toStdString();
}

std::vector<std::string> options(CopyingClient::Answers answering, CopyingClient::Errors errors)
{
    std::vector<std::string> options;
    if (answering == CopyingClient::Answers::offeredForms)
        options = {"--answer", "offered-forms"};
    else if (answering == CopyingClient::Answers::formListAlone)
        options = {"--answer", "form-list"};
    if (errors == CopyingClient::Errors::fatal)
        options.push_back("--exit-on-error");
    return options;
}

} // namespace

CopyingClient::CopyingClient(Answers answering, Errors errors) : CopyingClient(options(answering, errors)) {}

CopyingClient::CopyingClient(KeepingClipboard) : CopyingClient(std::vector<std::string>{"--keep-clipboard"}) {}

CopyingClient::CopyingClient(const std::vector<std::string>& options)
{
    std::array<int, 2> commands{};
    std::array<int, 2> answers{};
    if (pipe2(commands.data(), O_CLOEXEC) != 0 || pipe2(answers.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the copying client's pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    std::vector<std::string> words{QEL_COPYING_CLIENT_PATH};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const int failed = posix_spawn(&process_, arguments.front(), &actions, nullptr, arguments.data(), environ);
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

bool CopyingClient::copyInForms(const std::string& text, int forms, std::chrono::milliseconds answerAfter)
{
    send("copy-in-forms " + std::to_string(forms) + ' ' + std::to_string(answerAfter.count()) + ' ' + hex(text));
    return waitUntilCopied();
}

bool CopyingClient::copyForms(const std::vector<std::string>& texts)
{
    std::string command = "copy-forms";
    for (const std::string& text : texts)
        command += ' ' + hex(text);
    send(command);
    return waitUntilCopied();
}

bool CopyingClient::copyListing(const std::string& text, std::size_t targets)
{
    send("copy-listing " + std::to_string(targets) + ' ' + hex(text));
    return waitUntilCopied();
}

bool CopyingClient::copyEndless(const std::string& text)
{
    send("copy-endless " + hex(text));
    return waitUntilCopied();
}

bool CopyingClient::waitUntilCopied()
{
    const std::string answer = nextLine();
    if (answer != "copied" && answer != "refused")
        throw std::runtime_error("the copying client said \"" + answer + "\" instead of copying");
    return answer == "copied";
}

std::string CopyingClient::nextKept()
{
    const std::string answer = nextLine();
    if (!answer.starts_with("kept "))
        throw std::runtime_error("the copying client said \"" + answer + "\" instead of keeping a copy");
    return QByteArray::fromHex(QByteArray::fromStdString(answer.substr(5))).toStdString();
}

std::string CopyingClient::nextLine()
{
    std::size_t end = std::string::npos;
    bool ended = false;
    if (!waitUntil([&] {
            char buffer[256];
            ssize_t count = 0;
            while ((count = read(answers_, buffer, sizeof buffer)) > 0)
                buffered_.append(buffer, static_cast<std::size_t>(count));
            end = buffered_.find('\n');
            ended = count == 0;
            return end != std::string::npos || ended;
        }))
        throw std::runtime_error("the copying client did not answer in time");
    if (end == std::string::npos)
        throw std::runtime_error("the copying client has ended");
    std::string line = buffered_.substr(0, end);
    buffered_.erase(0, end + 1);
    return line;
}

} // namespace TestSupport
