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
// keys go elsewhere now, and only then, or when away comes to count, is the
// server asked where they go.
class FocusWatch::Listener {
public:
    // Throws X11Unavailable without a display.
    Listener(std::uint32_t window, std::stop_token awayCounts, std::stop_source stopped)
        : window_(window), awayCounts_(std::move(awayCounts)), stopped_(std::move(stopped))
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
        connection_.flush();
        thread_ = std::jthread([this] { listen(); });
    }

    ~Listener()
    {
        // Waits for a call of it under way: none may write to the descriptor
        // once it is closed.
        awayCounting_.reset();
        ending_ = true;
        wake();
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

    void wake()
    {
        const std::uint64_t one = 1;
        if (write(wake_, &one, sizeof one) < 0) {
            // The descriptor is ours and open: a write cannot fail but by a
            // full counter, which wakes the thread all the same.
        }
    }

    bool hasLeftNow() const
    {
        if (!topLevel_)
            return true;
        const std::optional<std::uint32_t> focus = focusWindowOf(connection_);
        if (!focus || *focus == window_)
            return false;
        return *focus == XCB_WINDOW_NONE || topLevelWindowOf(connection_, *focus) != topLevel_;
    }

    void listen()
    {
        // Asked at the start too, once it listens, so that no change in
        // between goes unheard.
        bool heard = true;
        pollfd waiting[] = {{connection_.fileDescriptor(), POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            while (connection_.pollForEvent())
                heard = true;
            if (heard && awayCounts_.stop_requested()) {
                if (hasLeftNow()) {
                    left_ = true;
                    stopped_.request_stop();
                    return;
                }
                // The question takes in the events that came meanwhile,
                // which the descriptor then no longer tells of.
                heard = false;
                continue;
            }
            if (xcb_connection_has_error(connection_.raw()))
                return;
            if (poll(waiting, 2, -1) < 0 && errno != EINTR)
                return;
            if (waiting[1].revents != 0) {
                std::uint64_t count = 0;
                if (read(wake_, &count, sizeof count) < 0) {
                    // Woken all the same.
                }
                if (ending_)
                    return;
                heard = true;
            }
        }
    }

    X11Connection connection_;
    const std::uint32_t window_;
    std::optional<std::uint32_t> topLevel_;
    std::stop_token awayCounts_;
    std::stop_source stopped_;
    std::atomic<bool> left_ = false;
    std::atomic<bool> ending_ = false;
    const int wake_ = eventfd(0, EFD_CLOEXEC);
    std::jthread thread_;
    // Once everything it wakes is there.
    std::optional<std::stop_callback<std::function<void()>>> awayCounting_{std::in_place, awayCounts_,
                                                                           std::function<void()>([this] { wake(); })};
};

FocusWatch::FocusWatch(std::optional<std::uint32_t> window, std::stop_token awayCounts, std::stop_token stop)
    : forwarded_(std::move(stop), [this] { stopped_.request_stop(); })
{
    if (!window || !awayCounts.stop_possible())
        return;
    try {
        listener_ = std::make_unique<Listener>(*window, std::move(awayCounts), stopped_);
    } catch (const X11Unavailable&) {
    }
}

FocusWatch::~FocusWatch() = default;

bool FocusWatch::hasLeft() const
{
    return listener_ && listener_->hasLeft();
}

} // namespace Platform
