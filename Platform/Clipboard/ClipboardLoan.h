#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace Platform {

class ClipboardRequests;

// Borrows the clipboard, and where asked the primary selection too, to paste
// a text: what each holds, in every form, is saved, the text takes its place,
// and once the application it is pasted into has read it, the saved contents
// come back. Main thread only, unless said otherwise.
class ClipboardLoan {
public:
    // What giving back leaves in a selection that was empty before the loan.
    enum class WhenEmptyBefore { clear, keepText };

    // Saves the contents of `selections` and puts `text` in their place; a
    // selection the desktop lacks is left out. While an earlier loan is still
    // out and its text still in a selection, that loan's saved contents are
    // kept instead of the text, so that pastes in quick succession end with
    // the user's own contents. `pastedInto` is the process of the application
    // the text is pasted into: only its reading counts as the paste, since
    // others (a clipboard manager, say) read whatever is copied. When it
    // cannot be told, any application's reading counts. Throws
    // ClipboardUnavailable.
    explicit ClipboardLoan(const std::string& text,
                           std::initializer_list<Selection> selections = {Selection::clipboard},
                           std::optional<pid_t> pastedInto = std::nullopt);

    // Waits until an application's first request for the lent text (its forms
    // or the text itself) has been answered, or `limit` has passed; tells
    // whether one was. Applications that show whether they can paste ask as
    // soon as the clipboard changes hands, and a GTK terminal still waiting
    // for that answer when the paste key comes pastes nothing. Call it on
    // another thread while the main thread's event loop runs, which answers
    // the requests; on the main thread it returns false at once. Any thread.
    bool waitForFirstRequest(std::chrono::milliseconds limit) const;

    // Waits until the application pasted into has read the lent text, or the
    // text is lent no more (something else has taken its place in every
    // selection, or it was given back); tells whether one of these came before
    // `limit` passed or `stop` was asked for. A paste key still waiting in the
    // application's queue pastes whatever is lent when it is handled, so the
    // next loan waits for this. As waitForFirstRequest() on threads. Any
    // thread.
    bool waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop = {}) const;

    // Gives the saved contents back once `delay` has passed and the
    // application pasted into has read the text, however late that is. Until
    // then the text stays, so that a paste key the application has not yet
    // handled never pastes the saved contents; a later loan takes them over
    // and gives them back in its turn. Gives nothing back to a selection where
    // something else has been put meanwhile, which is the user's now.
    void giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const;

    // Gives the saved contents back now, as they were, when the text will not
    // be pasted after all; with the same exceptions.
    void giveBackNow() const;

private:
    std::uint64_t number_;
    std::shared_ptr<ClipboardRequests> requests_;
};

} // namespace Platform
