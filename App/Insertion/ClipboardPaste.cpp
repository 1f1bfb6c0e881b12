#include "App/Insertion/ClipboardPaste.h"

#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/EventLoop/MainThread.h"
#include "Platform/Input/SyntheticKeyboard.h"

#include <mutex>
#include <optional>

namespace QEL {

namespace {

// The main thread may be reading a slow application's clipboard, which Qt
// waits for up to five seconds.
constexpr std::chrono::seconds mainThreadWaitLimit{10};

// Applications watching the clipboard ask for the lent text's forms at once;
// they are answered before the paste key goes out, or this long passes when
// none asks.
constexpr std::chrono::milliseconds firstRequestWaitLimit{100};

// Once an application has let a paste go unread for the whole limit, the
// next pastes into it wait this long, until it reads one again: it does not
// paste with the key it was given, and the queue must not stall behind it.
constexpr std::chrono::seconds ignoredPasteWaitLimit{1};

// Pastes from different threads take turns: each must press the key while its
// own text is lent.
std::mutex pasting;

// The process, or none when it cannot be told, of the application whose last
// paste went unread. Guarded by `pasting`.
using Process = std::optional<pid_t>;
std::optional<Process> ignoringPastes;

Process pasteTarget()
{
    const std::optional<std::uint32_t> window = Platform::activeWindow();
    return window ? Platform::windowProcess(*window) : std::nullopt;
}

std::optional<Platform::ClipboardLoan> lend(const std::string& text, bool alsoPrimarySelection, Process target)
{
    std::optional<Platform::ClipboardLoan> loan;
    const auto lendOnMainThread = [&] {
        if (alsoPrimarySelection)
            loan.emplace(text, std::initializer_list{Platform::Selection::clipboard, Platform::Selection::primary},
                         target);
        else
            loan.emplace(text, std::initializer_list{Platform::Selection::clipboard}, target);
    };
    try {
        if (!Platform::runOnMainThreadAndWait(lendOnMainThread, mainThreadWaitLimit))
            logInsertionFailure(
                "Cannot paste: the application's main thread did not take up the clipboard work within " +
                std::to_string(mainThreadWaitLimit.count()) + " s");
    } catch (const Platform::ClipboardUnavailable& error) {
        logInsertionFailure(std::string("Cannot paste: ") + error.what());
    }
    return loan;
}

} // namespace

bool pasteThroughClipboard(const std::string& text, std::chrono::milliseconds restoreDelay,
                           Platform::ClipboardLoan::WhenEmptyBefore whenEmpty, std::stop_token stop)
{
    const std::lock_guard turn(pasting);
    const std::optional<Platform::FrontmostApplication> frontmost = Platform::frontmostApplication();
    const DesktopKeyPress paste = desktopPasteKeyPress(frontmost);
    const Process target = pasteTarget();
    const std::optional<Platform::ClipboardLoan> loan =
        lend(text, frontmost && frontmost->pastesWithShiftInsert, target);
    if (!loan)
        return false;

    // The main thread's event loop answers the requests meanwhile.
    loan->waitForFirstRequest(firstRequestWaitLimit);
    try {
        Platform::SyntheticKeyboard keyboard;
        keyboard.press(paste.key, paste.modifiers);
    } catch (const Platform::SyntheticInputError& error) {
        Platform::runOnMainThreadAndWait([&] { loan->giveBackNow(); }, mainThreadWaitLimit);
        logInsertionFailure(std::string("Cannot paste, so the clipboard was given back: ") + error.what());
        return true;
    }
    Platform::runOnMainThread([loan = *loan, restoreDelay, whenEmpty] { loan.giveBack(restoreDelay, whenEmpty); });

    const bool targetIgnoresPastes = ignoringPastes == target;
    if (loan->waitUntilRead(targetIgnoresPastes ? ignoredPasteWaitLimit : readingWaitLimit, stop)) {
        if (targetIgnoresPastes)
            ignoringPastes.reset();
    } else if (!stop.stop_requested() && !targetIgnoresPastes) {
        ignoringPastes = target;
        logInsertionFailure("The application did not read the pasted text within " +
                            std::to_string(readingWaitLimit.count()) +
                            " s, so it stays on the clipboard in place of what was there before");
    }
    return true;
}

} // namespace QEL
