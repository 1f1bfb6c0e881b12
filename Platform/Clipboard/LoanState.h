#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"
#include "Platform/Clipboard/HoldClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

// One loan. The main thread keeps all but the marks, which other threads
// wait for.
class LoanState {
public:
    using Clock = std::chrono::steady_clock;

    LoanState(std::string lentText, PasteTarget pasteTarget) : text(std::move(lentText)), target(pasteTarget) {}

    std::string text;
    const PasteTarget target;
    std::vector<Selection> selections; // those that still hold its text
    // Whether the user's copy has taken the place of its text somewhere.
    bool replaced = false;
    bool expectingPaste = false; // the target's requests are its reading
    bool keyIsOut = false;

    // The target's requests since the paste was expected: whether it has
    // asked for the text, and when it last asked for anything (the text, or
    // the forms it is offered in).
    bool hasBeenAsked = false;
    std::optional<Clock::time_point> lastRequest;
    // Whether it has answered a ping sent after its last request: it has
    // gone back to its events with the answer.
    bool answeredAfterRequest = false;

    // How long the target has run since its key, as the hold clock counts.
    HoldClock::Hold hold;

    // Told the text when the loan is over without the target having asked
    // for it.
    std::function<void(const std::string&)> whenOverUnread;

    // Whether a text joining this one would be pasted with it: its key is
    // out, nothing has read it yet, and the selections still hold it.
    bool mayTakeMoreText() const { return keyIsOut && !hasBeenAsked && !replaced && !selections.empty(); }

    // Whether a request by `reader` is the target's.
    bool isTargetRequest(const std::optional<pid_t>& reader) const
    {
        return !target.process || reader == target.process;
    }

    // How far the target has come with its text.
    ClipboardLoan::Reading reading() const
    {
        if (!hasBeenAsked)
            return ClipboardLoan::Reading::notAsked;
        if (hold.pingWindow && !answeredAfterRequest && Clock::now() - *lastRequest >= ClipboardLoan::quietTime)
            return ClipboardLoan::Reading::notAnswering;
        return ClipboardLoan::Reading::stillAsking;
    }

    void markAnswered() { mark(answered_); }
    // The target has run since the loan was made: it answered the ping sent
    // then.
    void markRunning() { mark(running_); }
    // The target has read the text, and its reading has ended.
    void markRead() { mark(read_); }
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

    bool waitUntilRunning(std::chrono::milliseconds limit, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, stop, limit, [&] { return running_; });
    }

    bool waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, stop, limit, [&] { return read_ || over_; });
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
    bool running_ = false;
    bool read_ = false;
    bool over_ = false;
};

} // namespace Platform
