#pragma once

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Clipboard/LendPlan.h"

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
// and the saved contents of each come back once no loan out holds it any
// more. Main thread only, unless said otherwise.
//
// Nothing in X tells when an application has finished with a paste key: it
// answers pings once the key has been delivered, and the process of its
// window may read the text before the paste itself does, which a browser's
// page makes in a process of its own, late when the page is busy. So a loan
// holds its text for a hold time after its key, counted only while the
// target runs: while it answers pings, or, for a window that cannot be
// pinged, while its process is seen neither stopped nor starved (kept
// waiting for a processor and getting almost none), and the X server, which
// hands the key on, answers too. A stopped or starved application thus keeps
// its text until it has run for that long. The loan is over once the hold
// has passed and any reading under way has ended: the target has made no
// request for a short quiet time and answered a ping sent after its last
// one. A target that has not asked for the text by then handled its key
// without pasting it. A loan is also over when its window is destroyed (as it
// is when its process exits).
//
// The target's process is answered with this loan's text whenever it asks,
// however late and however its request is stamped: while loans are out, a
// selection keeps the one ownership it took first, and each reader is
// answered with the text lent to it. Other applications asking (a clipboard
// manager, say) are answered with the newest text lent. When the target's
// process cannot be told, any application's reading counts.
//
// Something else copied in a selection is the user's: it stays, and the loan
// no longer holds that selection, nor takes more text; its key, if not
// handled yet, pastes the user's copy. But a client that takes the selection
// with a copy of a text lent there, as a clipboard manager keeping what is
// copied does, keeps it for the loans: the saved contents come back over that
// copy at their end, or over nothing where the client has gone meanwhile, and
// a loan made meanwhile takes the selection back from it. Its applications'
// reads of that copy go unseen, so a loan whose text a copy holds takes no
// more text. What an application that a lent text was pasted into copies is
// the user's whatever it holds, and so is a keeping client's copy of it.
//
// What another application holds in a selection is read on a thread other
// than the main thread, which also takes in the microphone's audio, and for
// no longer than selectionReadLimit, whatever it answers: a loan is planned
// on the main thread, what others hold is read elsewhere, and the loan is made
// on the main thread.
class ClipboardLoan {
public:
    // What giving back leaves in a selection that was empty before the loan.
    enum class WhenEmptyBefore { clear, keepText };

    // How far a target whose loan is not over has come with its text: it has
    // not asked for it, it keeps asking, or it has stopped asking but not
    // answered a ping since.
    enum class Reading { notAsked, stillAsking, notAnswering };

    // How long after its key a loan holds its text, counted while the target
    // runs: browsers on a loaded machine ask for it up to two seconds after
    // the key, their page's process busy meanwhile.
    static constexpr std::chrono::milliseconds holdTime{3000};

    // How long the target must have made no request, and have run without
    // one after answering a ping, for its reading to have ended.
    static constexpr std::chrono::milliseconds quietTime{250};

    // How often the target is pinged, or its process looked at, while its
    // loan is out: the hold counts what each look tells.
    static constexpr std::chrono::milliseconds lookInterval{100};

    // A target that answers a ping within this time ran the whole time since
    // its previous answer: a busy application takes that long over its events
    // now and then. One that answers later may have been stopped or hung
    // while the ping waited, and ran only until the ping went out.
    static constexpr std::chrono::milliseconds promptAnswerTime{1000};

    // Plans a loan of `selections`, saving what this process holds there;
    // what another application holds is to be read by
    // LendPlan::readElsewhere(). A selection the desktop lacks is left out.
    // Throws ClipboardUnavailable.
    static LendPlan plan(std::initializer_list<Selection> selections);

    // Makes the loan `plan`, read, describes: puts `text` in its selections in
    // place of what they held, which is saved, unless an earlier loan still
    // holds them: then what that one saved is kept. Throws
    // ClipboardUnavailable; SelectionChanging where another application took
    // a selection since the plan was made, when the loan is to be planned
    // again (nothing is lent meanwhile).
    ClipboardLoan(const std::string& text, LendPlan plan, PasteTarget target = {});

    // The three steps in one, the main thread reading what other applications
    // hold.
    explicit ClipboardLoan(const std::string& text,
                           std::initializer_list<Selection> selections = {Selection::clipboard},
                           PasteTarget target = {});

    // The loan of an earlier paste into the target's process (or, when that
    // cannot be told, its window) that is not over yet, if any: its paste key
    // may still read a text, so no other key goes there meanwhile. Needs no
    // clipboard before the first loan, and finds none then.
    static std::optional<ClipboardLoan> notOverFor(const PasteTarget& target);

    // Adds `text` to the end of the lent text when the paste key went to the
    // application window of `target` (into any of its windows: the
    // application may have moved the focus inside it), nothing has read the
    // text yet and the selections still hold it, so that its one paste brings
    // both; tells whether it did.
    bool append(const std::string& text, const PasteTarget& target) const;

    // Waits until an application's first request for the lent text (its forms
    // or the text itself) has been answered, or `limit` has passed; tells
    // whether one was. Applications that show whether they can paste ask as
    // soon as the clipboard changes hands, and a GTK terminal still waiting
    // for that answer when the paste key comes pastes nothing. Call it on
    // another thread while the main thread's event loop runs, which answers
    // the requests; on the main thread it returns false at once. Any thread.
    bool waitForFirstRequest(std::chrono::milliseconds limit) const;

    // Waits until the target has shown that it runs since the loan was made
    // (it answered a ping sent then), or `limit` has passed, or `stop` was
    // asked for; tells whether it has. A stopped application takes in a
    // selection's new owner only once it runs again, and a GTK terminal that
    // handles its paste key before it has asked for the new owner's forms
    // pastes nothing. True at once for a target that cannot be pinged. As
    // waitForFirstRequest() on threads. Any thread.
    bool waitUntilRunning(std::chrono::milliseconds limit, std::stop_token stop = {}) const;

    // Right before the paste key is pressed: from now on the target's
    // requests are its reading, and its process's running is watched.
    void expectPaste() const;

    // Once the paste key is out: the saved contents of each selection are
    // given back no sooner than `delay` from now, once no loan out holds it,
    // leaving an empty selection as `whenEmpty` says. Gives nothing back to a
    // selection that another client owns, which is the user's now.
    void giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const;

    // Calls `report` with the lent text on the main thread if the target
    // has not asked for the text when the loan is over, which was then not
    // pasted.
    void whenOverUnread(std::function<void(const std::string& text)> report) const;

    // Cancels the loan whose paste key never went out: the saved contents come
    // back now, as they were, unless other loans are out.
    void giveBackNow() const;

    // Calls `report` on the main thread once `limit` has passed when the loan
    // is not over by then and its text is still lent, telling how far the
    // target has come.
    void whenNotReadWithin(std::chrono::milliseconds limit, std::function<void(Reading)> report) const;

    // Waits until the loan is over, or `limit` has passed, or `stop` was asked
    // for; tells whether it is over. As waitForFirstRequest() on threads. Any
    // thread.
    bool waitUntilOver(std::chrono::milliseconds limit, std::stop_token stop = {}) const;

    // As waitUntilOver(), but ends as soon as the target has read the text
    // and its reading has ended, which may be before the hold has passed:
    // a key pressed then reaches the application after the paste. Any thread.
    bool waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop = {}) const;

private:
    explicit ClipboardLoan(std::shared_ptr<LoanState> state) : state_(std::move(state)) {}

    std::shared_ptr<LoanState> state_;
};

} // namespace Platform
