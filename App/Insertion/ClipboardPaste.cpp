#include "App/Insertion/ClipboardPaste.h"

#include "App/Insertion/DesktopKeyPress.h"
#include "App/Insertion/InsertionFailure.h"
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

// The next paste waits until the application has read this one's text, or
// this long passes (it may not paste at all): pastes sent in quick succession
// would otherwise all paste the last text.
constexpr std::chrono::seconds readingWaitLimit{1};

// Pastes from different threads take turns: each must press the key while its
// own text is lent.
std::mutex pasting;

std::optional<Platform::ClipboardLoan> lend(const std::string& text, bool alsoPrimarySelection)
{
    std::optional<Platform::ClipboardLoan> loan;
    const auto lendOnMainThread = [&] {
        if (alsoPrimarySelection)
            loan.emplace(text, std::initializer_list{Platform::Selection::clipboard, Platform::Selection::primary});
        else
            loan.emplace(text);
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
                           Platform::ClipboardLoan::WhenEmptyBefore whenEmpty)
{
    const std::lock_guard turn(pasting);
    const std::optional<Platform::FrontmostApplication> frontmost = Platform::frontmostApplication();
    const DesktopKeyPress paste = desktopPasteKeyPress(frontmost);
    const std::optional<Platform::ClipboardLoan> loan = lend(text, frontmost && frontmost->pastesWithShiftInsert);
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
    loan->waitUntilRead(readingWaitLimit);
    return true;
}

} // namespace QEL
