#include "App/Insertion/ClipboardPaste.h"

#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
#include "Platform/Clipboard/SelectionReader.h"
#include "Platform/Desktop/FocusWatch.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Platform/EventLoop/MainThread.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace QEL {

namespace {

using Platform::ClipboardLoan;
using Platform::PasteTarget;

// The main thread may be reading a slow application's clipboard, which Qt
// waits for up to five seconds.
constexpr std::chrono::seconds mainThreadWaitLimit{10};

// Applications watching the clipboard ask for the lent text's forms at once;
// they are answered before the paste key goes out, or this long passes when
// none asks.
constexpr std::chrono::milliseconds firstRequestWaitLimit{100};

constexpr std::chrono::milliseconds noWait{0};

// Pastes from different threads take turns: each must press the key while its
// own text is lent.
std::mutex pasting;

// The window that receives a key pressed now, and its process; none when the
// key would reach no application's window. Where the display cannot tell, the
// target is not known, and the key is tried all the same.
std::optional<PasteTarget> pasteTarget()
{
    std::optional<std::uint32_t> window;
    try {
        window = Platform::focusWindowOf(Platform::X11Connection::shared());
    } catch (const Platform::X11Unavailable&) {
    }
    if (!window)
        return PasteTarget{};
    if (*window == XCB_WINDOW_NONE || !Platform::isApplicationWindow(*window))
        return std::nullopt;
    return PasteTarget{window, Platform::windowProcess(*window)};
}

// What the log says of `text` when the program quits before it is pasted.
void logQuitting(const std::string& text)
{
    logInsertionFailure(
        "Not pasting the text: the application is quitting, so it went nowhere (the history has it): '" + text + "'");
}

// Runs `call` for the paste of `text` on the main thread and waits for it;
// false, logged, when it could not run. Quitting ends the wait: the main
// thread may be waiting for this one to end.
bool runOnMainThreadOrLog(const std::function<void()>& call, const std::string& text, std::stop_token stop)
{
    try {
        if (Platform::runOnMainThreadAndWait(call, mainThreadWaitLimit, stop))
            return true;
        if (stop.stop_requested())
            logQuitting(text);
        else
            logInsertionFailure(
                "Cannot paste: the application's main thread did not take up the clipboard work within " +
                std::to_string(mainThreadWaitLimit.count()) + " s");
    } catch (const Platform::ClipboardUnavailable& error) {
        logInsertionFailure(std::string("Cannot paste: ") + error.what());
    }
    return false;
}

// The loan of an earlier paste into `target` that is not over yet; none also
// when nothing can be lent, without a main thread.
std::optional<ClipboardLoan> earlierLoanFor(const PasteTarget& target, std::stop_token stop)
{
    std::optional<ClipboardLoan> earlier;
    Platform::runOnMainThreadAndWait([&] { earlier = ClipboardLoan::notOverFor(target); }, mainThreadWaitLimit, stop);
    return earlier;
}

// How far a wait for an earlier loan goes: until it is over, or until its
// text has been read.
using LoanWait = bool (ClipboardLoan::*)(std::chrono::milliseconds, std::stop_token) const;

// Until `earlier` has come as far as `wait` goes, or `stop` is asked for, or
// keys do not reach `window` once something said elsewhere waits (see
// SaidInto); tells whether it ended for that.
bool waitFor(const ClipboardLoan& earlier, LoanWait wait, const std::optional<std::uint32_t>& window,
             std::stop_token othersWaiting, std::stop_token stop)
{
    const Platform::FocusWatch focus(window, std::move(othersWaiting), std::move(stop));
    while (!(earlier.*wait)(readingWaitLimit, focus.token()) && !focus.token().stop_requested()) {}
    return focus.hasLeft();
}

// What the log says of a text that goes nowhere, its window having lost the
// keyboard focus.
void logWentNowhere(const std::string& text)
{
    logInsertionFailure("Not pasting the text: the window it was said into no longer has the keyboard focus, so it "
                        "went nowhere (the history has it): '" +
                        text + "'");
}

// What a paste meets: the loan of an earlier paste into its window's process
// that is not over yet, which its text may have joined; else its own loan,
// where keys reach its window.
struct Lending {
    std::optional<ClipboardLoan> earlier;
    bool joined = false;
    std::optional<ClipboardLoan> loan;
};

// How often a text is lent while other applications copy just as it is:
// each time once the main thread has taken the copy in.
constexpr int lendAttempts = 5;

// How many forms a log line names; it counts the others.
constexpr std::size_t namedForms = 24;

std::string formList(const std::vector<std::string>& forms)
{
    std::string list;
    for (std::size_t form = 0; form < std::min(forms.size(), namedForms); ++form)
        list += (form == 0 ? "" : ", ") + forms[form];
    if (forms.size() > namedForms)
        list += ", and " + std::to_string(forms.size() - namedForms) + " more";
    return list;
}

// Logs what a selection's owner did not hand over when it was read, which
// will not come back.
void logGivenUp(const Platform::LendPlan::GivenUp& givenUp)
{
    const std::string selection = Platform::nameOf(givenUp.selection);
    const std::string noneBack = ", so none of it will come back after the paste";
    if (givenUp.failure) {
        logInsertionFailure("What the application holding the " + selection + " holds could not be read (" +
                            *givenUp.failure + ")" + noneBack);
        return;
    }
    const std::string owner = "The application holding the " + selection;
    const std::string limit = std::to_string(Platform::selectionReadLimit.count()) + " s";
    if (givenUp.formsUnknown) {
        logInsertionFailure(owner + " did not tell what it holds within " + limit + noneBack);
        return;
    }
    const std::string formsBack = ", so they will not come back after the paste: ";
    if (!givenUp.forms.empty())
        logInsertionFailure(owner + " did not send these forms within " + limit + formsBack + formList(givenUp.forms));
    if (!givenUp.tooLarge.empty())
        logInsertionFailure(owner + " holds these forms beyond the " +
                            std::to_string(Platform::selectionBytesLimit >> 20) + " MiB kept of a selection" +
                            formsBack + formList(givenUp.tooLarge));
}

// Joins `text` to the earlier paste into `home`, the window it was said into,
// wherever keys go now: its key went there. Otherwise lends it for a paste
// into `receiver`, the window that keys reach, when they reach `home`. What
// other applications hold in the selections is read on this thread, so that
// the main thread, which takes in the microphone's audio too, never waits
// for them.
std::optional<Lending> lendOrJoin(const std::string& text, const PasteTarget& home,
                                  const std::optional<PasteTarget>& receiver, bool alsoPrimarySelection,
                                  std::stop_token stop)
{
    for (int attempt = 1;; ++attempt) {
        Lending lending;
        std::optional<Platform::LendPlan> plan;
        std::optional<std::string> changing;
        const auto lendOnMainThread = [&](const std::function<void()>& step) {
            return runOnMainThreadOrLog(
                [&] {
                    try {
                        step();
                    } catch (const Platform::SelectionChanging& error) {
                        changing = error.what();
                    }
                },
                text, stop);
        };
        bool done = lendOnMainThread([&] {
            lending.earlier = ClipboardLoan::notOverFor(home);
            if (lending.earlier) {
                lending.joined = lending.earlier->append(text, home);
            } else if (receiver) {
                plan = alsoPrimarySelection
                           ? ClipboardLoan::plan({Platform::Selection::clipboard, Platform::Selection::primary})
                           : ClipboardLoan::plan({Platform::Selection::clipboard});
                if (!plan->readsElsewhere())
                    lending.loan.emplace(text, *std::exchange(plan, std::nullopt), *receiver);
            }
        });
        if (done && plan && !changing) {
            const std::vector<Platform::LendPlan::GivenUp> givenUp = plan->readElsewhere(stop);
            // Quitting, nothing is lent, and nothing given up.
            if (!stop.stop_requested())
                std::for_each(givenUp.begin(), givenUp.end(), logGivenUp);
            done = lendOnMainThread([&] { lending.loan.emplace(text, std::move(*plan), *receiver); });
        }
        if (!done)
            return std::nullopt;
        if (!changing)
            return lending;
        if (attempt == lendAttempts) {
            logInsertionFailure("Cannot paste: " + *changing + ", " + std::to_string(lendAttempts) + " times");
            return std::nullopt;
        }
        // Past the copy's millisecond too, which a claim as of the server's
        // time then must come after.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// What the log says of an application that has not finished with its paste
// after readingWaitLimit.
std::string notReadReport(ClipboardLoan::Reading reading)
{
    const std::string limit = std::to_string(readingWaitLimit.count()) + " s";
    const std::string stays = ", so it stays on the clipboard in place of what was there before";
    switch (reading) {
    case ClipboardLoan::Reading::notAsked:
        return "The application did not read the pasted text within " + limit + stays;
    case ClipboardLoan::Reading::stillAsking:
        return "The application is still reading the pasted text after " + limit + stays;
    case ClipboardLoan::Reading::notAnswering:
        return "The application read the pasted text but has not answered whether it has finished within " + limit +
               stays;
    }
    return {};
}

enum class KeyPress { sent, focusMoved, failed };

// Presses `paste` while `target` has the focus, its text `pasted` lent. Keys
// must reach `window` meanwhile once something said elsewhere waits.
KeyPress pressPasteKey(const ClipboardLoan& loan, const std::string& pasted, const DesktopKeyPress& paste,
                       const PasteTarget& target, const std::optional<std::uint32_t>& window,
                       std::stop_token othersWaiting, std::stop_token stop)
{
    // The main thread's event loop answers the requests meanwhile.
    if (!loan.waitForFirstRequest(firstRequestWaitLimit) && !loan.waitUntilRunning(noWait)) {
        // The application is stopped or busy: its key waits until it runs and
        // has taken in the selection's new owner, which it may ask about.
        const Platform::FocusWatch focus(window, std::move(othersWaiting), stop);
        loan.waitUntilRunning(readingWaitLimit, focus.token());
        loan.waitForFirstRequest(firstRequestWaitLimit);
    }
    if (!runOnMainThreadOrLog([&] { loan.expectPaste(); }, pasted, stop)) {
        Platform::runOnMainThread([loan] { loan.giveBackNow(); });
        return KeyPress::failed;
    }
    try {
        Platform::SyntheticKeyboard keyboard;
        if (target.window)
            keyboard.keepToFocusWindow(*target.window);
        keyboard.press(paste.key, paste.modifiers);
        return KeyPress::sent;
    } catch (const Platform::KeyboardFocusMoved&) {
        Platform::runOnMainThread([loan] { loan.giveBackNow(); });
        return KeyPress::focusMoved;
    } catch (const Platform::SyntheticInputError& error) {
        Platform::runOnMainThread([loan] { loan.giveBackNow(); });
        logInsertionFailure(std::string("Cannot paste, so the clipboard was given back: ") + error.what());
        return KeyPress::failed;
    }
}

} // namespace

std::optional<std::string> pasteThroughClipboard(const UtteranceText& text, const SaidInto& saidInto,
                                                 std::chrono::milliseconds restoreDelay,
                                                 ClipboardLoan::WhenEmptyBefore whenEmpty, std::stop_token stop)
{
    const std::lock_guard turn(pasting);
    const std::optional<std::uint32_t>& window = saidInto.window;
    std::string pasted;
    for (;;) {
        if (stop.stop_requested()) {
            // What was to be pasted when the wait began; those queued since
            // are the queue's.
            logQuitting(pasted.empty() ? text() : pasted);
            return std::nullopt;
        }
        const std::optional<Platform::FrontmostApplication> frontmost = Platform::frontmostApplication();
        const DesktopKeyPress paste = desktopPasteKeyPress(frontmost);
        const std::optional<PasteTarget> receiver = pasteTarget();
        const bool keysGoElsewhere =
            window && receiver && receiver->window && !Platform::sameApplicationWindow(*receiver->window, *window);
        const std::optional<PasteTarget> home =
            window ? std::optional(PasteTarget{window, Platform::windowProcess(*window)}) : receiver;
        if (!home) {
            logInsertionFailure("Not pasting the text: no application's window would receive the paste key");
            return std::nullopt;
        }
        pasted = text();
        const std::optional<Lending> lending = lendOrJoin(pasted, *home, keysGoElsewhere ? std::nullopt : receiver,
                                                          frontmost && frontmost->pastesWithShiftInsert, stop);
        if (!lending)
            return std::nullopt;
        if (lending->joined)
            return pasted;
        // Where keys must stay while it waits, once something said elsewhere
        // waits behind it.
        const std::optional<std::uint32_t> watched = home->window;
        if (lending->earlier) {
            // Its text has been read or replaced by the user's copy, and a
            // key handled late may still read what is there: not this text.
            // The user may turn to another window and back meanwhile: where
            // keys go is judged once the wait is over.
            if (!waitFor(*lending->earlier, &ClipboardLoan::waitUntilOver, watched, saidInto.othersWaiting, stop))
                continue;
            logWentNowhere(text());
            return std::nullopt;
        }
        if (!lending->loan) {
            if (receiver)
                logWentNowhere(text());
            else
                logInsertionFailure("Not pasting the text: no application's window would receive the paste key");
            return std::nullopt;
        }

        const ClipboardLoan& loan = *lending->loan;
        switch (pressPasteKey(loan, pasted, paste, *receiver, watched, saidInto.othersWaiting, stop)) {
        case KeyPress::focusMoved: continue; // where keys go now tells whether the text still goes
        case KeyPress::failed: return pasted;
        case KeyPress::sent: break;
        }
        Platform::runOnMainThread([loan, restoreDelay, whenEmpty] {
            loan.whenOverUnread([](const std::string& text) {
                logInsertionFailure("The application handled the paste key without reading the pasted text, so "
                                    "it was not pasted (the history has it): '" +
                                    text + "'");
            });
            loan.giveBack(restoreDelay, whenEmpty);
            loan.whenNotReadWithin(readingWaitLimit,
                                   [](ClipboardLoan::Reading reading) { logInsertionFailure(notReadReport(reading)); });
        });
        return pasted;
    }
}

void waitUntilPastesAreRead(const SaidInto& saidInto, std::stop_token stop)
{
    // The application said into, though the user may be looking elsewhere
    // for now: where keys go is judged once the wait is over.
    const std::optional<PasteTarget> target =
        saidInto.window ? PasteTarget{saidInto.window, Platform::windowProcess(*saidInto.window)} : pasteTarget();
    if (!target)
        return; // no key goes anywhere
    if (const std::optional<ClipboardLoan> earlier = earlierLoanFor(*target, stop))
        waitFor(*earlier, &ClipboardLoan::waitUntilRead, target->window, saidInto.othersWaiting, stop);
}

} // namespace QEL
