#pragma once

#include "Support/TestEnvironment.h"

#include <QProcess>

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>

namespace TestSupport {

// A terminal emulator from Debian, started in the headless desktop with a
// shell that writes every byte it reads to a file, and focused: a terminal a
// user dictates a command into. The terminal's input is raw, so what arrives
// is what the terminal sent, a stray Control+V (0x16) included. The destructor
// ends the terminal.
class TerminalEmulator {
public:
    enum class Program { xterm, gnomeTerminal, kitty };

    // Throws std::runtime_error when the terminal did not come up focused in
    // time.
    explicit TerminalEmulator(Program program);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    static std::string name(Program program);

    // The process whose windows the terminal's are: gnome-terminal's server.
    pid_t processId() const;

    // What the shell has read so far.
    std::string received() const;
    // Whether the shell came to read exactly `expected`.
    bool waitForReceived(const std::string& expected) const;

private:
    void start(Program program);
    void startTerminal(const QString& program, const QStringList& arguments);
    void startGnomeTerminal(const QString& script);

    TemporaryFolder folder_;
    QProcess terminal_;
    // gnome-terminal's windows belong to a server process of their own.
    std::optional<QProcess> server_;
};

// Test names show the terminal's name.
inline void PrintTo(TerminalEmulator::Program program, std::ostream* out)
{
    *out << TerminalEmulator::name(program);
}

} // namespace TestSupport
