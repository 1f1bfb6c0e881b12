#include "App/Insertion/PasteInserter.h"

#include "App/Insertion/ClipboardPaste.h"
#include "App/Utils/FileLogger.h"

namespace QEL {

namespace {

// The user's contents come back no sooner than this after the paste key.
constexpr std::chrono::milliseconds restoreDelay{150};

} // namespace

void PasteInserter::insert(const std::string& text)
{
    if (!text.empty())
        insertUtterance([&](std::optional<std::uint32_t>) { return text; }, std::nullopt);
}

std::optional<std::uint32_t> PasteInserter::insertUtterance(const TextForWindow& textFor,
                                                            std::optional<std::uint32_t> window)
{
    if (stopping_.stop_requested())
        return window;
    const std::optional<PastedText> pasted = pasteThroughClipboard(
        textFor, restoreDelay, Platform::ClipboardLoan::WhenEmptyBefore::clear, stopping_.get_token());
    if (!pasted)
        return window;
    FileLogger::log("Text copied to clipboard: '" + pasted->text + "'");
    return pasted->window;
}

void PasteInserter::stopInserting()
{
    stopping_.request_stop();
}

} // namespace QEL
