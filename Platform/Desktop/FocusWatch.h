#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Platform {

// Tells a waiting thread once keys do not reach a window, nor any window
// inside its application window (see sameApplicationWindow()), at a moment
// when that counts: once `awayCounts` has been asked for. Until then the user
// may turn to another window and back. It does not ask the X server again
// and again: a connection and a thread of its own hear the focus and the
// pointer come and go and the window's end as the server reports them, and
// only then ask where keys go now. One watch stands for one wait. Any
// thread.
class FocusWatch {
public:
    // Watches `window` until the watch is destroyed. `stop` stops token() as
    // well. Without a window or a display, or where `awayCounts` can never
    // be asked for, the watch never stops on its own.
    FocusWatch(std::optional<std::uint32_t> window, std::stop_token awayCounts, std::stop_token stop = {});
    ~FocusWatch();
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // Stopped once keys do not reach `window` while away counts, or `stop`
    // was asked for.
    std::stop_token token() const { return stopped_.get_token(); }
    // Whether it stopped because keys do not reach `window`.
    bool hasLeft() const;

private:
    class Listener;

    std::stop_source stopped_;
    std::stop_callback<std::function<void()>> forwarded_;
    std::unique_ptr<Listener> listener_;
};

} // namespace Platform
