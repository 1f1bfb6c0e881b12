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
        insertUtterance([&] { return text; }, {});
}

bool PasteInserter::insertUtterance(const UtteranceText& text, const SaidInto& saidInto)
{
    if (stopping_.stop_requested())
        return false;
    const std::optional<std::string> pasted = pasteThroughClipboard(
        text, saidInto, restoreDelay, Platform::ClipboardLoan::WhenEmptyBefore::clear, stopping_.get_token());
    if (!pasted)
        return false;
    FileLogger::log("Text copied to clipboard: '" + *pasted + "'");
    return true;
}

void PasteInserter::stopInserting()
{
    stopping_.request_stop();
}

} // namespace QEL
