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
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace TestSupport {

// The desktop's turn: whoever maps a window, takes the focus or presses keys
// on the shared desktop takes it, so that no other test takes the focus from
// under it. A process takes it once and holds it until it exits, since what a
// test leaves behind as its process ends (spare key codes given back once
// their last press has settled, windows closing) still changes the desktop
// the next test types into. Outside the headless desktop (offscreen) it holds
// nothing.
class DesktopLock {
public:
    DesktopLock() { [[maybe_unused]] static const int descriptor = take(); }

private:
    static int take()
    {
        const char* run = std::getenv("QEL_DESKTOP_RUN");
        if (!run || !*run)
            return -1;
        const std::string lock = std::string(run) + "/desktop.lock";
        const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + lock);
        return descriptor; // closed, and so unlocked, when the process exits
    }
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
        DesktopLock();
    }
};

} // namespace TestSupport
