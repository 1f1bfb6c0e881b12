#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace Platform {

class ClipboardRequests;

// Borrows the clipboard, and where asked the primary selection too, to paste
// a text: what each holds, in every form, is saved, the text takes its place,
// and later the saved contents come back. Main thread only, unless said
// otherwise.
class ClipboardLoan {
public:
    // What giving back leaves in a selection that was empty before the loan.
    enum class WhenEmptyBefore { clear, keepText };

    // Saves the contents of `selections` and puts `text` in their place; a
    // selection the desktop lacks is left out. While an earlier loan is still
    // out and its text still in a selection, that loan's saved contents are
    // kept instead of the text, so that pastes in quick succession end with
    // the user's own contents. Throws ClipboardUnavailable.
    explicit ClipboardLoan(const std::string& text,
                           std::initializer_list<Selection> selections = {Selection::clipboard});

    // Waits until an application's first request for the lent text (its forms
    // or the text itself) has been answered, or `limit` has passed; tells
    // whether one was. Applications that show whether they can paste ask as
    // soon as the clipboard changes hands, and a GTK terminal still waiting
    // for that answer when the paste key comes pastes nothing. Call it on
    // another thread while the main thread's event loop runs, which answers
    // the requests; on the main thread it returns false at once. Any thread.
    bool waitForFirstRequest(std::chrono::milliseconds limit) const;

    // Waits until an application has read the lent text, or `limit` has
    // passed; tells whether one has. A paste key still waiting in the
    // application's queue pastes whatever is lent when it is handled, so the
    // next loan waits for this. As waitForFirstRequest() on threads. Any
    // thread.
    bool waitUntilRead(std::chrono::milliseconds limit) const;

    // Gives the saved contents back once `delay` has passed and the text has
    // been read by the application it was pasted into, or a second after the
    // loan when nothing reads it. Gives nothing back to a selection where
    // something else has been put meanwhile, which is the user's now, or when
    // a later loan has taken over the saved contents.
    void giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const;

    // Gives the saved contents back now, as they were, when the text will not
    // be pasted after all; with the same exceptions.
    void giveBackNow() const;

private:
    std::uint64_t number_;
    std::shared_ptr<ClipboardRequests> requests_;
};

} // namespace Platform
