#pragma once

// Records the system log's lines written while the object lives: the log
// copies each line to standard error, where it is read back.

#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <syslog.h>
#include <vector>

namespace TestSupport {

class SystemLogCapture {
public:
    SystemLogCapture()
    {
        openlog(nullptr, LOG_PERROR, LOG_USER);
        testing::internal::CaptureStderr();
    }
    // Closing the log keeps its options: it is opened without the copy first.
    ~SystemLogCapture()
    {
        if (capturing_)
            testing::internal::GetCapturedStderr();
        openlog(nullptr, 0, LOG_USER);
        closelog();
    }
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    // Everything written to standard error so far; the capture ends.
    std::string text()
    {
        capturing_ = false;
        return testing::internal::GetCapturedStderr();
    }

    // The messages `logger` wrote, without the program's name and the tag of
    // each line; the capture ends.
    std::vector<std::string> messages(const Platform::Logger& logger)
    {
        const std::string tag = "[" + logger.subsystem() + ":" + logger.category() + "] ";
        std::istringstream lines(text());
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find(tag); at != std::string::npos)
                found.push_back(line.substr(at + tag.size()));
        return found;
    }

private:
    bool capturing_ = true;
};

} // namespace TestSupport
