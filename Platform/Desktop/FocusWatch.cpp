#include "Platform/Desktop/FocusWatch.h"

#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

namespace Platform {

// Listens on a connection of its own: every event it asks for may mean that
// keys go elsewhere now, and only then is the server asked where they go.
class FocusWatch::Listener {
public:
    // Throws X11Unavailable without a display.
    Listener(std::uint32_t window, std::stop_source stopped) : window_(window), stopped_(std::move(stopped))
    {
        topLevel_ = topLevelWindowOf(connection_, window_);
        if (topLevel_) {
            // The focus leaving the application window, or the pointer while
            // keys follow it, shows on its top-level window; the focus going
            // to no window or to the pointer's, on the root.
            const std::uint32_t topLevelEvents = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_ENTER_WINDOW |
                                                 XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            const std::uint32_t windowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            const std::uint32_t rootEvents = XCB_EVENT_MASK_FOCUS_CHANGE;
            listenTo(connection_.root(), rootEvents);
            listenTo(*topLevel_, topLevelEvents);
            if (window_ != *topLevel_)
                listenTo(window_, windowEvents);
        }
        // Asked once it listens, so that no change in between goes unheard.
        if (!topLevel_ || hasLeftNow()) {
            markLeft();
            return;
        }
        thread_ = std::jthread([this] { listen(); });
    }

    ~Listener()
    {
        const std::uint64_t one = 1;
        if (write(wake_, &one, sizeof one) < 0) {
            // The descriptor is ours and open: a write cannot fail but by a
            // full counter, which wakes the thread all the same.
        }
        if (thread_.joinable())
            thread_.join();
        close(wake_);
    }

    bool hasLeft() const { return left_; }

private:
    void listenTo(xcb_window_t window, std::uint32_t events)
    {
        // A window gone meanwhile answers with an error among the events;
        // the question after it finds the focus elsewhere.
        xcb_change_window_attributes(connection_.raw(), window, XCB_CW_EVENT_MASK, &events);
    }

    bool hasLeftNow() const
    {
        const std::optional<std::uint32_t> focus = focusWindowOf(connection_);
        if (!focus || *focus == window_)
            return false;
        return *focus == XCB_WINDOW_NONE || topLevelWindowOf(connection_, *focus) != topLevel_;
    }

    void markLeft()
    {
        left_ = true;
        stopped_.request_stop();
    }

    void listen()
    {
        pollfd waiting[] = {{connection_.fileDescriptor(), POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            bool heard = false;
            while (connection_.pollForEvent())
                heard = true;
            if (heard) {
                if (hasLeftNow()) {
                    markLeft();
                    return;
                }
                // The question takes in the events that came meanwhile,
                // which the descriptor then no longer tells of.
                continue;
            }
            if (xcb_connection_has_error(connection_.raw()))
                return;
            if (poll(waiting, 2, -1) < 0 && errno != EINTR)
                return;
            if (waiting[1].revents != 0)
                return;
        }
    }

    X11Connection connection_;
    const std::uint32_t window_;
    std::optional<std::uint32_t> topLevel_;
    std::stop_source stopped_;
    std::atomic<bool> left_ = false;
    const int wake_ = eventfd(0, EFD_CLOEXEC);
    std::jthread thread_;
};

FocusWatch::FocusWatch(std::optional<std::uint32_t> window, std::stop_token stop)
    : forwarded_(std::move(stop), [this] { stopped_.request_stop(); })
{
    if (!window)
        return;
    try {
        listener_ = std::make_unique<Listener>(*window, stopped_);
    } catch (const X11Unavailable&) {
    }
}

FocusWatch::~FocusWatch() = default;

bool FocusWatch::hasLeft() const
{
    return listener_ && listener_->hasLeft();
}

} // namespace Platform
