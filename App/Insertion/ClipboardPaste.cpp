#include "App/Insertion/ClipboardPaste.h"

#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/EventLoop/MainThread.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <functional>
#include <mutex>
#include <optional>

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

// How often a wait for a window to finish reading looks whether it still has
// the focus: once it has not, the next key would not go there.
constexpr std::chrono::milliseconds focusCheckInterval{100};

// Pastes from different threads take turns: each must press the key while its
// own text is lent.
std::mutex pasting;

// The window that receives a key pressed now, and its process.
PasteTarget pasteTarget()
{
    const std::optional<std::uint32_t> window = Platform::focusWindow();
    return {window, window ? Platform::windowProcess(*window) : std::nullopt};
}

// Runs `call` on the main thread and waits for it; false, logged, when it
// could not run.
bool runOnMainThreadOrLog(const std::function<void()>& call)
{
    try {
        if (Platform::runOnMainThreadAndWait(call, mainThreadWaitLimit))
            return true;
        logInsertionFailure("Cannot paste: the application's main thread did not take up the clipboard work within " +
                            std::to_string(mainThreadWaitLimit.count()) + " s");
    } catch (const Platform::ClipboardUnavailable& error) {
        logInsertionFailure(std::string("Cannot paste: ") + error.what());
    }
    return false;
}

// The loan of an earlier paste into `target` that is not over yet; none also
// when nothing can be lent, without a main thread.
std::optional<ClipboardLoan> earlierLoanFor(const PasteTarget& target)
{
    std::optional<ClipboardLoan> earlier;
    Platform::runOnMainThreadAndWait([&] { earlier = ClipboardLoan::notOverFor(target); }, mainThreadWaitLimit);
    return earlier;
}

// Until `earlier` is over, `window` has lost the focus, or `stop` is asked for.
void waitWhileReading(const ClipboardLoan& earlier, const std::optional<std::uint32_t>& window, std::stop_token stop)
{
    while (!earlier.waitUntilOver(focusCheckInterval, stop) && !stop.stop_requested() &&
           Platform::focusWindow() == window) {}
}

// What a paste meets: the loan of an earlier paste into its window's process
// that is not over yet, which its text may have joined; else its own loan.
struct Lending {
    std::optional<ClipboardLoan> earlier;
    bool joined = false;
    std::optional<ClipboardLoan> loan;
};

std::optional<Lending> lendOrJoin(const std::string& text, const PasteTarget& target, bool alsoPrimarySelection)
{
    Lending lending;
    const bool done = runOnMainThreadOrLog([&] {
        lending.earlier = ClipboardLoan::notOverFor(target);
        if (lending.earlier)
            lending.joined = lending.earlier->append(text, target);
        else if (alsoPrimarySelection)
            lending.loan.emplace(
                text, std::initializer_list{Platform::Selection::clipboard, Platform::Selection::primary}, target);
        else
            lending.loan.emplace(text, std::initializer_list{Platform::Selection::clipboard}, target);
    });
    if (!done)
        return std::nullopt;
    return lending;
}

enum class KeyPress { sent, focusMoved, failed };

// Presses `paste` while `target` has the focus, its text lent.
KeyPress pressPasteKey(const ClipboardLoan& loan, const DesktopKeyPress& paste, const PasteTarget& target)
{
    // The main thread's event loop answers the requests meanwhile.
    loan.waitForFirstRequest(firstRequestWaitLimit);
    if (!runOnMainThreadOrLog([&] { loan.expectPaste(); })) {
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
        Platform::runOnMainThreadAndWait([&] { loan.giveBackNow(); }, mainThreadWaitLimit);
        logInsertionFailure(std::string("Cannot paste, so the clipboard was given back: ") + error.what());
        return KeyPress::failed;
    }
}

} // namespace

std::optional<PastedText> pasteThroughClipboard(const TextForWindow& textFor, std::chrono::milliseconds restoreDelay,
                                                ClipboardLoan::WhenEmptyBefore whenEmpty, std::stop_token stop)
{
    const std::lock_guard turn(pasting);
    while (!stop.stop_requested()) {
        const std::optional<Platform::FrontmostApplication> frontmost = Platform::frontmostApplication();
        const DesktopKeyPress paste = desktopPasteKeyPress(frontmost);
        const PasteTarget target = pasteTarget();
        PastedText pasted{.text = {}, .window = Platform::activeWindow()};
        pasted.text = textFor(pasted.window);
        const std::optional<Lending> lending =
            lendOrJoin(pasted.text, target, frontmost && frontmost->pastesWithShiftInsert);
        if (!lending)
            return std::nullopt;
        if (lending->joined)
            return pasted;
        if (lending->earlier) {
            waitWhileReading(*lending->earlier, target.window, stop);
            continue;
        }

        const ClipboardLoan& loan = *lending->loan;
        switch (pressPasteKey(loan, paste, target)) {
        case KeyPress::focusMoved: continue; // to the window that has it now
        case KeyPress::failed: return pasted;
        case KeyPress::sent: break;
        }
        Platform::runOnMainThread([loan, restoreDelay, whenEmpty] {
            loan.giveBack(restoreDelay, whenEmpty);
            loan.whenNotReadWithin(readingWaitLimit, [] {
                logInsertionFailure("The application did not read the pasted text within " +
                                    std::to_string(readingWaitLimit.count()) +
                                    " s, so it stays on the clipboard in place of what was there before");
            });
        });
        return pasted;
    }
    return std::nullopt;
}

void waitUntilPastesAreRead(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const PasteTarget target = pasteTarget();
        const std::optional<ClipboardLoan> earlier = earlierLoanFor(target);
        if (!earlier)
            return;
        waitWhileReading(*earlier, target.window, stop);
    }
}

} // namespace QEL
