#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

// A plain X client in a process of its own (qel-test-copying-client) that
// copies texts when told and answers the requests for them at once, as a
// small clipboard tool does, or later as told. It may keep the clipboard
// instead, as a clipboard manager does. The constructor starts it; the
// destructor ends it.
class CopyingClient {
public:
    // How a copy is stamped: with the server's time as the copy is made, or
    // with the time of the client's copy before, the oldest the server takes
    // while that is the clipboard's last change, as an application handling
    // an old key's event late does.
    enum class Stamp { now, previousCopy };

    // The requests it answers. One left unanswered holds its asker up until
    // the asker gives up, as some clipboard tools do with forms they do not
    // offer, and a hung application with every form.
    enum class Answers {
        everyRequest,  // a form it does not offer is refused
        offeredForms,  // a request for another form is left unanswered
        formListAlone, // it tells its forms but never sends one
    };

    // What it does when the X server reports that one of its requests
    // failed: nothing, or it exits, as an Xlib program with the default error
    // handler does (then the lines it has not said fail at once).
    enum class Errors { ignored, fatal };

    // Throws std::runtime_error when it did not start in time.
    explicit CopyingClient(Answers answering = Answers::everyRequest, Errors errors = Errors::ignored);

    // Keeps the clipboard, as a clipboard manager does: whenever another
    // client takes it, the client reads that one's text and takes the
    // clipboard itself with the same text, answering requests for it at once.
    struct KeepingClipboard {};
    static constexpr KeepingClipboard keepingClipboard{};
    explicit CopyingClient(KeepingClipboard);

    ~CopyingClient();
    CopyingClient(const CopyingClient&) = delete;
    CopyingClient& operator=(const CopyingClient&) = delete;

    // Asks for `text` to be copied `after` from now, the client's requests
    // answered meanwhile. Returns at once, so that the caller can be busy
    // while the user copies. Any thread. A text over 64 KiB is sent in pieces
    // (INCR), as the selection protocol asks of large forms.
    void startCopying(const std::string& text, std::chrono::microseconds after = {});
    // Asks for `text` to be copied as the client answers its next request for
    // its text (or every one), as a user copying while the clipboard is read:
    // before the requestor is told that its answer is there, so that whatever
    // the requestor does after its read comes after the copy.
    void copyWhenRead(const std::string& text, Stamp stamp, bool everyTime = false);
    // Copies `text` at once in `forms` forms: UTF8_STRING holding the text,
    // then "application/x-qel-form-2" and on, each holding the text followed
    // by " (form <n>)". Each request for one of them is answered
    // `answerAfter` after it came, the others answered meanwhile, as an
    // office program rendering a large selection in many forms does. Tells
    // whether it took the clipboard.
    bool copyInForms(const std::string& text, int forms, std::chrono::milliseconds answerAfter);
    // Copies each of `texts` at once as a form: the first as UTF8_STRING, the
    // n-th as "application/x-qel-form-<n>". Tells whether it took the
    // clipboard.
    bool copyForms(const std::vector<std::string>& texts);
    // Hostile copies, each at once, telling whether it took the clipboard:
    // `text` in the forms startCopying() offers, with an answer to TARGETS
    // that lists `targets` targets, its own over and over (sent in pieces as
    // any large form);
    bool copyListing(const std::string& text, std::size_t targets);
    // or `text` as text/plain;charset=utf-8, and as UTF8_STRING sent in
    // pieces without end, `text` over and over.
    bool copyEndless(const std::string& text);
    // Whether the copy asked for first and not waited for yet took the
    // clipboard: the server refuses one stamped older than the clipboard's
    // last change. Waiting processes the Qt events of the calling thread.
    bool waitUntilCopied();

    // The text a keeping client took the clipboard with next, once it has.
    // Throws std::runtime_error when it did not in time.
    std::string nextKept();

private:
    explicit CopyingClient(const std::vector<std::string>& options);

    void send(const std::string& command);
    std::string nextLine();

    pid_t process_ = -1;
    int commands_ = -1;
    int answers_ = -1;
    std::string buffered_;
};

inline void PrintTo(CopyingClient::Stamp stamp, std::ostream* out)
{
    *out << (stamp == CopyingClient::Stamp::now ? "stamped now" : "stamped as the copy before");
}

} // namespace TestSupport
