#include "Platform/Clipboard/HoldClock.h"

#include "Platform/Clipboard/ClipboardLoan.h"
#include "Platform/Clipboard/LoanState.h"
#include "Platform/Clipboard/LoanTimer.h"

#include <algorithm>
#include <utility>

namespace Platform {

// A target that cannot be pinged is taken to have run since the loan was
// made: its process is looked at once its key is out.
void HoldClock::start(const std::shared_ptr<LoanState>& loan, bool windowThere)
{
    if (windowThere) {
        loan->hold.pingWindow = office_.windowWatch->pingableWindow(*loan->target.window);
        office_.readWindowEventsSoon();
    }
    if (loan->hold.pingWindow)
        pingIfDue(loan);
    else
        loan->markRunning();
}

void HoldClock::keyIsOut(const std::shared_ptr<LoanState>& loan)
{
    loan->hold.keyOutAt = Clock::now();
    if (loan->hold.pingWindow)
        pingIfDue(loan);
    else
        lookAtTarget(loan);
}

void HoldClock::pingIfDue(const std::shared_ptr<LoanState>& loan)
{
    if (!office_.windowWatch || !loan->hold.pingWindow || loan->hold.pingSentAt || loan->isOver())
        return;
    office_.windowWatch->ping(*loan->hold.pingWindow);
    office_.readWindowEventsSoon();
    loan->hold.pingSentAt = Clock::now();
}

// Events reach an application in order: a ping answered shows that it has
// handled what came before it, the selection's new owner at the loan, and its
// requests. It ran from its last answer (or its key) until now when it
// answered promptly; after a late answer, only until the ping went out: while
// the ping waited it may have been stopped or hung.
void HoldClock::answered(const std::shared_ptr<LoanState>& loan, std::uint32_t window)
{
    Hold& hold = loan->hold;
    if (!hold.pingSentAt || hold.pingWindow != window)
        return;
    const Clock::time_point sentAt = *std::exchange(hold.pingSentAt, std::nullopt);
    const Clock::time_point now = Clock::now();
    loan->markRunning();
    if (loan->keyIsOut) {
        const Clock::time_point runningSince = std::max(hold.lastAnswer.value_or(hold.keyOutAt), hold.keyOutAt);
        const Clock::time_point ranUntil = now - sentAt <= ClipboardLoan::promptAnswerTime ? now : sentAt;
        if (ranUntil > runningSince)
            hold.ranFor += ranUntil - runningSince;
    }
    hold.lastAnswer = now;
    if (loan->lastRequest && sentAt >= *loan->lastRequest)
        loan->answeredAfterRequest = true;
    if (!loan->keyIsOut)
        return;
    office_.ran(loan);
    laterIfNotOver(office_.context, loan, ClipboardLoan::lookInterval,
                   [this](const std::shared_ptr<LoanState>& alive) { pingIfDue(alive); });
}

void HoldClock::stop(const LoanState& loan)
{
    if (office_.windowWatch && loan.hold.serverRoundTrip)
        office_.windowWatch->forgetRoundTrip(*loan.hold.serverRoundTrip);
}

// A target that cannot be pinged: its process ran over the time since the
// last look unless the scheduler tells it stopped or starved (see
// ranBetween()); where its process cannot be told, it is taken to have run.
// An idle process runs: it would handle an event at once, once the X server
// hands it on, so the time counts only when the server has answered a round
// trip sent within it too.
void HoldClock::lookAtTarget(const std::shared_ptr<LoanState>& loan)
{
    std::optional<ProcessActivity> activity;
    if (loan->target.process) {
        activity = processActivity(*loan->target.process);
        if (!activity) {
            office_.targetGone(loan); // gone, and its windows with it
            return;
        }
    }
    Hold& hold = loan->hold;
    const Clock::time_point now = Clock::now();
    const bool serverAnswered = serverAnsweredSinceLastLook(*loan);
    if (hold.lastLook) {
        const Clock::duration since = now - *hold.lastLook;
        if (serverAnswered && (!activity || ranBetween(*hold.lastActivity, *activity, since)))
            hold.ranFor += since;
    }
    hold.lastActivity = activity;
    hold.lastLook = now;
    office_.ran(loan);
    laterIfNotOver(office_.context, loan, ClipboardLoan::lookInterval,
                   [this](const std::shared_ptr<LoanState>& alive) { lookAtTarget(alive); });
}

// Whether the round trip sent at the last look, or before when none has
// come back since, has come back: the server has run since that look. Sends
// the next one then. Without a display to watch there is no server to wait for.
bool HoldClock::serverAnsweredSinceLastLook(LoanState& loan)
{
    std::optional<WindowWatch>& watch = office_.windowWatch;
    if (!watch)
        return true;
    Hold& hold = loan.hold;
    const bool answered = hold.serverRoundTrip && watch->roundTripDone(*hold.serverRoundTrip);
    if (answered || !hold.serverRoundTrip)
        hold.serverRoundTrip = watch->startRoundTrip();
    office_.readWindowEventsSoon();
    return answered;
}

} // namespace Platform
