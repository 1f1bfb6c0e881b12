#pragma once

#include "Support/TestEnvironment.h"
#include "Support/Waiting.h"

#include <xcb/xcb.h>

#include <QProcess>

#include <sys/types.h>

#include <chrono>
#include <string>

namespace TestSupport {

// Debian's Chromium, started in the headless desktop on a local page that holds
// one text area, focused: a browser a user dictates into. The page reports the
// area's value in its title, so reading it leaves the clipboard alone. The
// destructor ends every process of that Chromium.
class ChromiumPage {
public:
    struct Options {
        // How long the page's key handler keeps its main thread busy when a
        // Control key goes down, as a page busy at the moment its paste key
        // comes; 0 for a page with no key handler.
        std::chrono::milliseconds busyOnControlKey{0};
    };

    // Returns once keys reach the text area; throws std::runtime_error when
    // the page did not come up focused in time.
    ChromiumPage();
    explicit ChromiumPage(const Options& options);
    ~ChromiumPage();
    ChromiumPage(const ChromiumPage&) = delete;
    ChromiumPage& operator=(const ChromiumPage&) = delete;

    // The browser's top-level window, which has the keyboard focus.
    xcb_window_t window() const { return window_; }
    // The browser process, the one that made the window.
    pid_t processId() const { return static_cast<pid_t>(browser_.processId()); }

    // The text area's whole value as last reported.
    std::string text() const;
    // Whether the text area came to hold exactly `expected` within `limit`.
    bool waitForText(const std::string& expected, std::chrono::milliseconds limit = defaultWaitLimit) const;

private:
    void start(const Options& options);
    void stop();

    TemporaryFolder folder_;
    QProcess browser_;
    xcb_window_t window_ = 0;
};

} // namespace TestSupport
