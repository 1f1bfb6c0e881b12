#pragma once

#include <sys/types.h>

#include <chrono>
#include <ostream>
#include <string>

namespace TestSupport {

// A plain X client in a process of its own (qel-test-copying-client) that
// copies texts when told and answers the requests for them at once, as a
// small clipboard tool does. The constructor starts it; the destructor ends
// it.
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

    // Throws std::runtime_error when it did not start in time.
    explicit CopyingClient(Answers answering = Answers::everyRequest);
    ~CopyingClient();
    CopyingClient(const CopyingClient&) = delete;
    CopyingClient& operator=(const CopyingClient&) = delete;

    // Asks for `text` to be copied `after` from now, the client's requests
    // answered meanwhile. Returns at once, so that the caller can be busy
    // while the user copies. Any thread.
    void startCopying(const std::string& text, std::chrono::microseconds after = {});
    // Asks for `text` to be copied right after the client has next answered a
    // request for its text (or after every one), as a user copying while the
    // clipboard is read.
    void copyWhenRead(const std::string& text, Stamp stamp, bool everyTime = false);
    // Whether the copy asked for first and not waited for yet took the
    // clipboard: the server refuses one stamped older than the clipboard's
    // last change. Waiting processes the Qt events of the calling thread.
    bool waitUntilCopied();

private:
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
