#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

// One loan. The main thread keeps all but the two marks, which other threads
// wait for.
class LoanState {
public:
    using Clock = std::chrono::steady_clock;

    LoanState(std::string lentText, PasteTarget pasteTarget) : text(std::move(lentText)), target(pasteTarget) {}

    std::string text;
    const PasteTarget target;
    std::vector<Selection> selections; // those that still hold a lent text
    std::optional<std::uint32_t> pingWindow;
    bool expectingPaste = false; // the target's requests are its reading
    bool keyIsOut = false;
    bool hasBeenAsked = false; // by the target since the paste was expected
    Clock::time_point lastRequest;
    // When the ping not yet answered went out, if one did: one at a time.
    std::optional<Clock::time_point> pingSentAt;
    // When the target answered a ping sent after its last request.
    std::optional<Clock::time_point> answeredAt;

    // Whether a request by `reader` is the target's.
    bool isTargetRequest(const std::optional<pid_t>& reader) const
    {
        return !target.process || reader == target.process;
    }

    void markAnswered() { mark(answered_); }
    void markOver() { mark(over_); }

    bool isOver() const
    {
        std::lock_guard lock(mutex_);
        return over_;
    }

    bool waitUntilAnswered(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return answered_; });
    }

    bool waitUntilOver(std::chrono::milliseconds limit, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, stop, limit, [&] { return over_; });
    }

private:
    void mark(bool& flag)
    {
        std::lock_guard lock(mutex_);
        flag = true;
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool answered_ = false;
    bool over_ = false;
};

} // namespace Platform
