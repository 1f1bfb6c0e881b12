#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace Platform {

class LoanState;

// Where a text is pasted: the window that receives the paste key, and the
// process of its application, whose requests for the text are the paste.
// Either is none when it cannot be told.
struct PasteTarget {
    std::optional<std::uint32_t> window;
    std::optional<pid_t> process;
    bool operator==(const PasteTarget&) const = default;
};

// Borrows the clipboard, and where asked the primary selection too, to paste
// a text: what each holds, in every form, is saved, the text takes its place,
// and the saved contents come back once every paste key that may still paste
// a lent text has been read. Main thread only, unless said otherwise.
//
// The target's process is answered with this loan's text whenever it asks,
// however late, until it has read it: until it has made no request for a
// short quiet time after its last one, and has answered a ping sent after
// that request and after the key, so that a stopped or starved application
// keeps the text lent until it runs again (a window that does not answer
// pings: the quiet time alone). Other applications asking (a clipboard
// manager, say) are answered with the newest text lent. When the target's
// process cannot be told, any application's reading counts.
//
// A loan is over once read, or when its window is destroyed (as it is when
// its process exits), or when something else has been copied in every
// selection it lent: the user's own copy stays.
class ClipboardLoan {
public:
    // What giving back leaves in a selection that was empty before the loan.
    enum class WhenEmptyBefore { clear, keepText };

    // How long the target must have made no request, and have run without
    // one after answering a ping, for its reading to have ended.
    static constexpr std::chrono::milliseconds quietTime{250};

    // Puts `text` in `selections` in place of what they held, which is saved,
    // unless an earlier loan still holds them: then what that one saved is
    // kept. A selection the desktop lacks is left out. Throws
    // ClipboardUnavailable.
    explicit ClipboardLoan(const std::string& text,
                           std::initializer_list<Selection> selections = {Selection::clipboard},
                           PasteTarget target = {});

    // The loan of an earlier paste into the target's process (or, when that
    // cannot be told, its window) that is not over yet, if any: a paste key
    // for it may still read a text, so no other goes there meanwhile. Needs
    // no clipboard before the first loan, and finds none then.
    static std::optional<ClipboardLoan> notOverFor(const PasteTarget& target);

    // Adds `text` to the end of the lent text when the paste key went to the
    // window of `target` and the application has not asked for the text
    // since, so that its one read brings both; tells whether it did.
    bool append(const std::string& text, const PasteTarget& target) const;

    // Waits until an application's first request for the lent text (its forms
    // or the text itself) has been answered, or `limit` has passed; tells
    // whether one was. Applications that show whether they can paste ask as
    // soon as the clipboard changes hands, and a GTK terminal still waiting
    // for that answer when the paste key comes pastes nothing. Call it on
    // another thread while the main thread's event loop runs, which answers
    // the requests; on the main thread it returns false at once. Any thread.
    bool waitForFirstRequest(std::chrono::milliseconds limit) const;

    // Right before the paste key is pressed: from now on the target's
    // requests are its reading.
    void expectPaste() const;

    // Once the paste key is out: the saved contents are given back no sooner
    // than `delay` from now, once every loan out is over, leaving an empty
    // selection as `whenEmpty` says. Gives nothing back to a selection where
    // something else has been put meanwhile, which is the user's now.
    void giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const;

    // Cancels the loan whose paste key never went out: the saved contents come
    // back now, as they were, unless other loans are out.
    void giveBackNow() const;

    // Calls `report` on the main thread once `limit` has passed when the
    // target has not read the text by then and the loan is not over.
    void whenNotReadWithin(std::chrono::milliseconds limit, std::function<void()> report) const;

    // Waits until the loan is over, or `limit` has passed, or `stop` was asked
    // for; tells whether it is over. As waitForFirstRequest() on threads. Any
    // thread.
    bool waitUntilOver(std::chrono::milliseconds limit, std::stop_token stop = {}) const;

private:
    explicit ClipboardLoan(std::shared_ptr<LoanState> state) : state_(std::move(state)) {}

    std::shared_ptr<LoanState> state_;
};

} // namespace Platform
