#include "Support/QelProgram.h"

#include "Support/TestEnvironment.h"

#include <QProcess>

namespace TestSupport {

bool postQelToggle()
{
    return QProcess::execute("dbus-send", {"--session", "--type=signal", "/com/tolvek/qel", "com.tolvek.qel.toggle"}) ==
           0;
}

bool waitForLogLine(const std::filesystem::path& log, const std::string& line, std::chrono::milliseconds limit)
{
    // Each message follows its time stamp in brackets.
    return waitUntil([&] { return fileContents(log).find("] " + line) != std::string::npos; }, limit);
}

} // namespace TestSupport
