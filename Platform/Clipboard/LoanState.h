#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

// One loan. The main thread keeps all but the three marks, which other threads
// wait for.
class LoanState {
public:
    using Clock = std::chrono::steady_clock;

    LoanState(std::string lentText, PasteTarget pasteTarget) : text(std::move(lentText)), target(pasteTarget) {}

    std::string text;
    const PasteTarget target;
    std::vector<Selection> selections; // those that still hold its text
    std::optional<std::uint32_t> pingWindow;
    bool expectingPaste = false; // the target's requests are its reading
    bool keyIsOut = false;
    Clock::time_point keyOutAt;
    bool hasBeenAsked = false; // by the target since the paste was expected
    Clock::time_point lastRequest;
    // Whether a ping is out: one at a time. Pings go in rounds, each sent when
    // the one before is answered: an application may answer a ping as it
    // takes it in, before it handles the events that came with it (its key),
    // and Qt may answer the next one too before it hands those events on; the
    // third comes after them. Once it has asked for the text it has handled
    // its key, and one ping answered after its last request tells that it
    // has gone back to its events with the answer.
    int pingsPerRound() const { return hasBeenAsked ? 1 : 3; }
    bool pingIsOut = false;
    // When the first ping of the round under way went out, and how many of
    // its pings have been answered.
    std::optional<Clock::time_point> roundStartedAt;
    int pingsAnswered = 0;
    // When the target answered a round of pings started after its key and its
    // last request.
    std::optional<Clock::time_point> answeredAt;
    // For a target that cannot be pinged: how often its process had gone to
    // wait right before the key, and since when it has been seen waiting
    // again after that.
    std::optional<std::uint64_t> waitsBeforeKey;
    std::optional<Clock::time_point> seenWaitingAt;
    // Told the text when the target handles its key without asking for it.
    std::function<void(const std::string&)> whenHandledUnread;

    // Whether nothing has shown yet that the target has handled its key: a
    // text joining this one until then is read with it.
    bool keyMayStillBeHandled() const
    {
        return keyIsOut && !hasBeenAsked && !answeredAt && !seenWaitingAt && !selections.empty();
    }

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
        if (pingWindow && !answeredAt && Clock::now() - lastRequest >= ClipboardLoan::quietTime)
            return ClipboardLoan::Reading::notAnswering;
        return ClipboardLoan::Reading::stillAsking;
    }

    void markAnswered() { mark(answered_); }
    // The target has run since the loan was made: it answered the pings sent
    // then.
    void markRunning() { mark(running_); }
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
    bool over_ = false;
};

} // namespace Platform
