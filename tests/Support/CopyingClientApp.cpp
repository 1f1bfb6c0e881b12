// qel-test-copying-client: a plain X client, no toolkit, that copies texts to
// the clipboard when told and answers every request for them at once, as
// small clipboard tools do, whatever the request's time.
//
// Standard output, one line each: "ready" once it is connected; "copied" or
// "refused" after each copy, as the server decided.
// Commands on standard input, one per line:
// - "copy <us> <hex>": that many microseconds later, its requests answered
//   meanwhile, takes the clipboard with that text (UTF-8, in hex), stamped
//   with the server's time then, as a key's event brings it;
// - "copy-when-read <now|previous> <once|always> <hex>": takes the clipboard
//   with that text right after it has next answered a request for its text
//   (or after every one), stamped with the server's time then, or with the
//   time of its copy before, the oldest the server takes while that is the
//   clipboard's last change, as an application handling an old key's event
//   late does.
// It refuses a request for a form it does not offer; with "--answer
// offered-forms" it leaves such a request unanswered, as some clipboard tools
// do, and with "--answer form-list" it tells its forms but leaves every
// request for one unanswered, as a hung application does. It ends when its
// input ends.

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <class T>
using Owned = std::unique_ptr<T, Free>;

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    return bytes;
}

class CopyingClient {
public:
    // The requests it leaves unanswered.
    enum class Ignored { none, otherForms, everyForm };

    explicit CopyingClient(Ignored ignored) : connection_(xcb_connect(nullptr, nullptr)), ignored_(ignored)
    {
        if (xcb_connection_has_error(connection_)) {
            std::fputs("qel-test-copying-client: cannot connect to the X display\n", stderr);
            std::exit(1);
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        timestamp_ = atom("TIMESTAMP");
        utf8_ = atom("UTF8_STRING");
        plainText_ = atom("text/plain;charset=utf-8");
        stampProperty_ = atom("_QEL_TEST_COPY_TIME");
        xcb_flush(connection_);
    }

    ~CopyingClient() { xcb_disconnect(connection_); }

    int fileDescriptor() const { return xcb_get_file_descriptor(connection_); }

    // Copies `text` stamped with the server's time now, or with that of the
    // copy before.
    void copy(const std::string& text, bool stampedNow = true)
    {
        const xcb_timestamp_t time = stampedNow ? serverTime() : claimedAt_;
        text_ = text;
        claimedAt_ = time;
        xcb_set_selection_owner(connection_, window_, clipboard_, time);
        const Owned<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        say(owner && owner->owner == window_ ? "copied" : "refused");
    }

    // The copy to make once the next request for the text is answered, or
    // every one.
    void copyWhenRead(const std::string& text, bool stampedNow, bool always)
    {
        copyWhenRead_ = text;
        whenReadStampedNow_ = stampedNow;
        copyWhenReadAlways_ = always;
    }

    void answerRequests()
    {
        while (const Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)})
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
        xcb_flush(connection_);
    }

    void answerRequestsFor(std::chrono::microseconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until)
            answerRequests();
    }

private:
    xcb_atom_t atom(std::string_view name)
    {
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The time of a change to its own window, as the server stamps it; the
    // requests waiting meanwhile are answered.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stampProperty_, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(connection_);
        while (const Owned<xcb_generic_event_t> event{xcb_wait_for_event(connection_)}) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
            if (type == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
        }
        std::exit(1); // the connection broke
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = request.time;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        if (request.target == targets_) {
            const xcb_atom_t offered[] = {targets_, timestamp_, utf8_, plainText_};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notice.property, XCB_ATOM_ATOM,
                                32, 4, offered);
        } else if (request.target == timestamp_) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notice.property,
                                XCB_ATOM_INTEGER, 32, 1, &claimedAt_);
        } else if (ignored_ == Ignored::everyForm) {
            return;
        } else if (request.target == utf8_ || request.target == plainText_) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notice.property, request.target,
                                8, static_cast<std::uint32_t>(text_.size()), text_.data());
        } else if (ignored_ == Ignored::otherForms) {
            return;
        } else {
            notice.property = XCB_ATOM_NONE;
        }
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
        if (copyWhenRead_ && (request.target == utf8_ || request.target == plainText_))
            copy(copyWhenReadAlways_ ? *copyWhenRead_ : *std::exchange(copyWhenRead_, std::nullopt),
                 whenReadStampedNow_);
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, timestamp_ = 0, utf8_ = 0, plainText_ = 0, stampProperty_ = 0;
    std::string text_;
    xcb_timestamp_t claimedAt_ = 0;
    std::optional<std::string> copyWhenRead_;
    bool whenReadStampedNow_ = true;
    bool copyWhenReadAlways_ = false;
    const Ignored ignored_;
};

// The text after a command's arguments.
std::string textAfter(std::string_view command, int arguments)
{
    std::size_t at = 0;
    for (int skipped = 0; skipped <= arguments; ++skipped)
        at = command.find(' ', at) + 1;
    return fromHex(command.substr(at));
}

std::string_view argument(std::string_view command)
{
    const std::size_t start = command.find(' ') + 1;
    return command.substr(start, command.find(' ', start) - start);
}

void run(CopyingClient& client, std::string_view command)
{
    if (command.starts_with("copy ")) {
        client.answerRequestsFor(std::chrono::microseconds(std::stol(std::string(argument(command)))));
        client.copy(textAfter(command, 1));
    } else if (command.starts_with("copy-when-read ")) {
        client.copyWhenRead(textAfter(command, 2), argument(command) == "now",
                            command.find(" always ") != command.npos);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view answered = argc > 2 && std::string_view(argv[1]) == "--answer" ? argv[2] : "";
    CopyingClient client(answered == "offered-forms" ? CopyingClient::Ignored::otherForms
                         : answered == "form-list"   ? CopyingClient::Ignored::everyForm
                                                     : CopyingClient::Ignored::none);
    say("ready");
    std::string pending;
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {client.fileDescriptor(), POLLIN, 0}};
    for (;;) {
        client.answerRequests();
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents & (POLLERR | POLLHUP))
            return 1;
        if (!(watched[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[512];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            return 0; // the test has gone
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            run(client, std::string_view(pending).substr(0, end));
    }
}
