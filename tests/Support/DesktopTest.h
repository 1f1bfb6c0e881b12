#pragma once

// Tests that use the headless desktop of .ci/desktop.sh (X server, window
// manager, tray, sound server, session bus) derive their fixture from
// DesktopTest. Outside that desktop they fail at once, saying why. Inside it
// they run one at a time, even when ctest runs tests in parallel: keyboard
// focus, synthetic key presses, key grabs and the pipe microphone are shared
// by the whole desktop. A test that only maps a window of its own holds the
// desktop's turn with a DesktopLock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace TestSupport {

// The desktop's turn, held while it lives: whoever maps a window, takes the
// focus or presses keys on the shared desktop holds it, so that no other test
// takes the focus from under it. Outside the headless desktop (offscreen) it
// holds nothing.
class DesktopLock {
public:
    DesktopLock()
    {
        const char* run = std::getenv("QEL_DESKTOP_RUN");
        if (!run || !*run)
            return;
        const std::string lock = std::string(run) + "/desktop.lock";
        descriptor_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor_ < 0 || flock(descriptor_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + lock);
    }
    ~DesktopLock()
    {
        if (descriptor_ >= 0)
            close(descriptor_); // also unlocks
    }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

private:
    int descriptor_ = -1;
};

class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* variable :
             {"DISPLAY", "PULSE_SERVER", "QEL_MIC_FIFO", "DBUS_SESSION_BUS_ADDRESS", "QEL_DESKTOP_RUN"}) {
            const char* value = std::getenv(variable);
            ASSERT_TRUE(value && *value) << variable << " is not set: this test needs the headless desktop; run it "
                                         << "through scripts/test or .ci/desktop.sh";
        }
        lock_.emplace();
    }

    void TearDown() override { lock_.reset(); }

private:
    std::optional<DesktopLock> lock_;
};

} // namespace TestSupport
