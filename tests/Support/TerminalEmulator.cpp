#include "Support/TerminalEmulator.h"

#include "Platform/Desktop/FrontmostApplication.h"
#include "Support/Shell.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <filesystem>
#include <stdexcept>

namespace TestSupport {

namespace {

// The name gnome-terminal's server takes on the session bus, and the client
// asks for a window.
constexpr const char* gnomeTerminalId = "org.gnome.Terminal";
constexpr const char* gnomeTerminalClass = "Gnome-terminal";

QProcessEnvironment terminalEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pasted text reaches the shell as UTF-8 only in a UTF-8 locale.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("LC_ALL", "C.UTF-8");
    // The desktop has no settings service and no accessibility bus for
    // gnome-terminal to reach.
    environment.insert("GSETTINGS_BACKEND", "memory");
    environment.insert("NO_AT_BRIDGE", "1");
    // kitty draws with OpenGL, which Xvfb offers in software.
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    return environment;
}

// The process whose connection owns `name` on the session bus, if any.
std::optional<pid_t> busNameOwner(const char* name)
{
    QProcess query;
    query.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", QString("string:") + name});
    if (!query.waitForFinished() || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    // The reply's one argument: "   uint32 PID".
    const QList<QByteArray> words = query.readAllStandardOutput().simplified().split(' ');
    bool isNumber = false;
    const pid_t process = static_cast<pid_t>(words.last().toLong(&isNumber));
    return isNumber ? std::optional(process) : std::nullopt;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

std::string TerminalEmulator::name(Program program)
{
    switch (program) {
    case Program::xterm: return "xterm";
    case Program::gnomeTerminal: return "gnome-terminal";
    case Program::kitty: return "kitty";
    }
    return {};
}

TerminalEmulator::TerminalEmulator(Program program)
{
    try {
        start(program);
    } catch (...) {
        stop(terminal_);
        if (server_)
            stop(*server_);
        throw;
    }
}

void TerminalEmulator::start(Program program)
{
    // Raw input without echo: every byte the terminal sends reaches `tee`
    // unchanged, which writes it to the file and shows it in the window. What
    // the shell and its commands complain of goes to a file, for the test to
    // tell: the window closes as the shell ends.
    const std::string shell = "exec 2>" + shellQuoted(folder_ / "errors") + " && stty raw -echo -iexten && : >" +
                              shellQuoted(folder_ / "ready") + " && exec tee " + shellQuoted(folder_ / "received");
    const QString script = QString::fromStdString(shell);
    terminal_.setProcessEnvironment(terminalEnvironment());
    terminal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::string windowClass;
    switch (program) {
    case Program::xterm:
        windowClass = "XTerm";
        startTerminal("xterm", {"-fa", "DejaVu Sans Mono", "-fs", "11", "-e", "sh", "-c", script});
        break;
    case Program::gnomeTerminal:
        windowClass = gnomeTerminalClass;
        startGnomeTerminal(script);
        break;
    case Program::kitty:
        windowClass = "kitty";
        startTerminal("kitty", {"--config", "NONE", "-o", "confirm_os_window_close=0", "sh", "-c", script});
        break;
    }

    // The window manager activates a new window; this is for one that holds
    // back.
    const std::optional<xcb_window_t> window = waitForWindow(windowClass);
    if (!window)
        throw std::runtime_error(name(program) + "'s window did not appear");
    activateWindow(*window);
    const bool focused = waitUntil([&] {
        const auto frontmost = Platform::frontmostApplication();
        return frontmost && frontmost->displayName == windowClass;
    });
    if (!focused || !waitUntil([&] { return std::filesystem::exists(folder_ / "ready"); }))
        throw std::runtime_error(name(program) + " did not come up focused with its shell reading; the shell wrote: " +
                                 fileContents(folder_ / "errors"));
}

void TerminalEmulator::startTerminal(const QString& program, const QStringList& arguments)
{
    terminal_.start(program, arguments);
    if (!terminal_.waitForStarted())
        throw std::runtime_error(program.toStdString() + " did not start: " + terminal_.errorString().toStdString());
}

// The desktop's bus starts no services: the client needs the server on the
// bus before it asks it for a window. The server quits when no window has
// been asked of it within ten seconds of taking its name, which the client
// may take to start on a loaded machine, and at once when the name is still
// owned by an ended server that the bus has not let go of yet. The client
// then reports that no service provides the name, and exits with 0: the
// server and the client are started again.
void TerminalEmulator::startGnomeTerminal(const QString& script)
{
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        server_.emplace();
        server_->setProcessEnvironment(terminalEnvironment());
        server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_->start("/usr/libexec/gnome-terminal-server", {"--app-id", gnomeTerminalId});
        const auto serverQuit = [&] { return server_->state() == QProcess::NotRunning; };
        if (!waitUntil([&] { return serverQuit() || busNameOwner(gnomeTerminalId) == server_->processId(); }))
            throw std::runtime_error("gnome-terminal's server did not take its name on the session bus");
        if (!serverQuit()) {
            // The client exits once it has asked for the window.
            stop(terminal_);
            startTerminal("gnome-terminal", {"--app-id", gnomeTerminalId, "--", "sh", "-c", script});
            waitUntil([&] {
                return serverQuit() || waitForWindow(gnomeTerminalClass, std::chrono::milliseconds(0)).has_value();
            });
        }
        if (!serverQuit() || attempt == attempts)
            return;
    }
}

TerminalEmulator::~TerminalEmulator()
{
    stop(terminal_);
    if (server_)
        stop(*server_);
}

pid_t TerminalEmulator::processId() const
{
    return static_cast<pid_t>(server_ ? server_->processId() : terminal_.processId());
}

std::string TerminalEmulator::received() const
{
    return fileContents(folder_ / "received");
}

bool TerminalEmulator::waitForReceived(const std::string& expected) const
{
    // A byte that does not belong there ends the wait at once.
    waitUntil([&] { return !expected.starts_with(received()) || received() == expected; });
    return received() == expected;
}

} // namespace TestSupport
