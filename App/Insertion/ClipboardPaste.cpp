#include "App/Insertion/ClipboardPaste.h"

#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
#include "Platform/Desktop/FocusWatch.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Platform/EventLoop/MainThread.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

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

// Runs `call` on the main thread and waits for it; false, logged, when it
// could not run. Quitting ends the wait: the main thread may be waiting for
// this one to end.
bool runOnMainThreadOrLog(const std::function<void()>& call, std::stop_token stop)
{
    try {
        if (Platform::runOnMainThreadAndWait(call, mainThreadWaitLimit, stop))
            return true;
        if (stop.stop_requested())
            logInsertionFailure("Not pasting the text: the application is quitting");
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

// Until `earlier` has come as far as `wait` goes, keys no longer reach
// `window`, or `stop` is asked for.
void waitFor(const ClipboardLoan& earlier, LoanWait wait, const std::optional<std::uint32_t>& window,
             std::stop_token stop)
{
    const Platform::FocusWatch focus(window, std::move(stop));
    while (!(earlier.*wait)(readingWaitLimit, focus.token()) && !focus.token().stop_requested()) {}
}

// What a paste meets: the loan of an earlier paste into its window's process
// that is not over yet, which its text may have joined; else its own loan.
struct Lending {
    std::optional<ClipboardLoan> earlier;
    bool joined = false;
    std::optional<ClipboardLoan> loan;
};

// How often a text is lent while other applications copy just as it is:
// each time once the main thread has taken the copy in.
constexpr int lendAttempts = 5;

std::optional<Lending> lendOrJoin(const std::string& text, const PasteTarget& target, bool alsoPrimarySelection,
                                  std::stop_token stop)
{
    for (int attempt = 1;; ++attempt) {
        Lending lending;
        std::optional<std::string> changing;
        const bool done = runOnMainThreadOrLog(
            [&] {
                try {
                    lending.earlier = ClipboardLoan::notOverFor(target);
                    if (lending.earlier)
                        lending.joined = lending.earlier->append(text, target);
                    else if (alsoPrimarySelection)
                        lending.loan.emplace(
                            text, std::initializer_list{Platform::Selection::clipboard, Platform::Selection::primary},
                            target);
                    else
                        lending.loan.emplace(text, std::initializer_list{Platform::Selection::clipboard}, target);
                } catch (const Platform::SelectionChanging& error) {
                    changing = error.what();
                }
            },
            stop);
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

// Presses `paste` while `target` has the focus, its text lent.
KeyPress pressPasteKey(const ClipboardLoan& loan, const DesktopKeyPress& paste, const PasteTarget& target,
                       std::stop_token stop)
{
    // The main thread's event loop answers the requests meanwhile.
    if (!loan.waitForFirstRequest(firstRequestWaitLimit) && !loan.waitUntilRunning(noWait)) {
        // The application is stopped or busy: its key waits until it runs and
        // has taken in the selection's new owner, which it may ask about.
        const Platform::FocusWatch focus(target.window, stop);
        loan.waitUntilRunning(readingWaitLimit, focus.token());
        loan.waitForFirstRequest(firstRequestWaitLimit);
    }
    if (!runOnMainThreadOrLog([&] { loan.expectPaste(); }, stop)) {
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

std::optional<std::string> pasteThroughClipboard(const UtteranceText& text, std::optional<std::uint32_t> window,
                                                 std::chrono::milliseconds restoreDelay,
                                                 ClipboardLoan::WhenEmptyBefore whenEmpty, std::stop_token stop)
{
    const std::lock_guard turn(pasting);
    while (!stop.stop_requested()) {
        const std::optional<Platform::FrontmostApplication> frontmost = Platform::frontmostApplication();
        const DesktopKeyPress paste = desktopPasteKeyPress(frontmost);
        const std::optional<PasteTarget> receiver = pasteTarget();
        if (!receiver) {
            logInsertionFailure("Not pasting the text: no application's window would receive the paste key");
            return std::nullopt;
        }
        const PasteTarget& target = *receiver;
        if (window && target.window && !Platform::sameApplicationWindow(*target.window, *window)) {
            logInsertionFailure("Not pasting the text: the window it was said into no longer has the keyboard "
                                "focus, so it went nowhere (the history has it): '" +
                                text() + "'");
            return std::nullopt;
        }
        std::string pasted = text();
        const std::optional<Lending> lending =
            lendOrJoin(pasted, target, frontmost && frontmost->pastesWithShiftInsert, stop);
        if (!lending)
            return std::nullopt;
        if (lending->joined)
            return pasted;
        if (lending->earlier) {
            // Its text has been read or replaced by the user's copy, and a
            // key handled late may still read what is there: not this text.
            waitFor(*lending->earlier, &ClipboardLoan::waitUntilOver, target.window, stop);
            continue;
        }

        const ClipboardLoan& loan = *lending->loan;
        switch (pressPasteKey(loan, paste, target, stop)) {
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
    return std::nullopt;
}

void waitUntilPastesAreRead(std::optional<std::uint32_t> window, std::stop_token stop)
{
    const std::optional<PasteTarget> target = pasteTarget();
    if (!target || (window && target->window && !Platform::sameApplicationWindow(*target->window, *window)))
        return; // no key goes there
    if (const std::optional<ClipboardLoan> earlier = earlierLoanFor(*target, stop))
        waitFor(*earlier, &ClipboardLoan::waitUntilRead, target->window, stop);
}

} // namespace QEL
