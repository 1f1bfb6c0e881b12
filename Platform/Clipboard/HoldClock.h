#pragma once

#include "Platform/Desktop/ProcessActivity.h"
#include "Platform/Desktop/WindowWatch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace Platform {

class LoanState;

// Counts how long the target of each loan has run since its paste key: by
// its answers to pings where its window can be pinged, else by looks at its
// process and round trips to the X server, which hands the key on. Tells, too,
// when the target has run since the loan was made. Main thread only.
class HoldClock {
public:
    using Clock = std::chrono::steady_clock;

    // A loan's count, and what it goes by.
    struct Hold {
        // Where the target's pings go; none when it cannot be pinged.
        std::optional<std::uint32_t> pingWindow;
        Clock::time_point keyOutAt;
        // When the ping out went out: one at a time, the next a look interval
        // after its answer.
        std::optional<Clock::time_point> pingSentAt;
        std::optional<Clock::time_point> lastAnswer;
        // How long the target has been seen running since its key.
        Clock::duration ranFor{};
        // For a target that cannot be pinged: when it was last looked at, what
        // its process was doing then, where it can be told, and the round trip
        // to the X server sent then while its reply has not come.
        std::optional<Clock::time_point> lastLook;
        std::optional<ProcessActivity> lastActivity;
        std::optional<WindowWatch::RoundTrip> serverRoundTrip;
    };

    // What the clock needs of the office that keeps the loans and ends them.
    struct Office {
        // The clock's timers run on its thread, and go with it.
        QObject& context;
        // Pings and round trips go over it. Made with the first loan, where
        // there is a display.
        std::optional<WindowWatch>& windowWatch;
        // Called after each call on the watch.
        std::function<void()> readWindowEventsSoon;
        // Told of a loan whose target answered a ping once its key was out,
        // or was looked at: its hold or its reading may have ended.
        std::function<void(const std::shared_ptr<LoanState>&)> ran;
        // Told of a loan whose target's process has exited.
        std::function<void(const std::shared_ptr<LoanState>&)> targetGone;
    };

    explicit HoldClock(Office office) : office_(std::move(office)) {}

    // At the loan: pings the target where its window, which is there and
    // watched (`windowThere`), can be pinged; else takes it to run.
    void start(const std::shared_ptr<LoanState>& loan, bool windowThere);
    // Once its key is out: counts from now.
    void keyIsOut(const std::shared_ptr<LoanState>& loan);
    // Pings the target where it can be pinged, no ping is out and the loan
    // is not over.
    void pingIfDue(const std::shared_ptr<LoanState>& loan);
    // An answer to a ping came from `window`, which may be the loan's: counts
    // the time it shows the target ran, and notes whether the target has
    // answered since its last request.
    void answered(const std::shared_ptr<LoanState>& loan, std::uint32_t window);
    // Once the loan is over.
    void stop(const LoanState& loan);

private:
    void lookAtTarget(const std::shared_ptr<LoanState>& loan);
    bool serverAnsweredSinceLastLook(LoanState& loan);

    Office office_;
};

} // namespace Platform
