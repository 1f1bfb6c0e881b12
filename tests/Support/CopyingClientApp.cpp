// qel-test-copying-client: a plain X client, no toolkit, that copies texts to
// the clipboard when told and answers every request for them at once, as
// small clipboard tools do, whatever the request's time. A copy is offered as
// UTF8_STRING and text/plain;charset=utf-8; a form larger than 64 KiB is sent
// in pieces of that size (INCR), as the protocol asks of large ones.
//
// Standard output, one line each: "ready" once it is connected; "copied" or
// "refused" after each copy, as the server decided; "kept <hex>" after each
// copy it keeps (see --keep-clipboard).
// Commands on standard input, one per line:
// - "copy <us> <hex>": that many microseconds later, its requests answered
//   meanwhile, takes the clipboard with that text (UTF-8, in hex), stamped
//   with the server's time then, as a key's event brings it;
// - "copy-in-forms <forms> <ms> <hex>": takes the clipboard at once with that
//   text in that many forms, UTF8_STRING holding the text and
//   "application/x-qel-form-<n>" for n from 2 holding the text followed by
//   " (form <n>)", and answers each request for one of them that many
//   milliseconds after it came, its other requests answered meanwhile, as an
//   office program rendering a large selection in many forms does;
// - "copy-forms <hex>...": takes the clipboard at once with each text as a
//   form, the first as UTF8_STRING, the n-th as "application/x-qel-form-<n>";
// - "copy-listing <count> <hex>": takes the clipboard at once with that text,
//   but its answer to TARGETS lists that many targets, its own over and over,
//   sent in pieces as any large form, as a broken or hostile owner may;
// - "copy-endless <hex>": takes the clipboard at once with that text as
//   text/plain;charset=utf-8, and as UTF8_STRING sent in pieces that never
//   end, each the text over and over, the form's size told as one piece's;
// - "copy-when-read <now|previous> <once|always> <hex>": takes the clipboard
//   with that text as it answers the next request for its text (or every
//   one): once the answer is on the requestor's property, before the
//   requestor is told it is there, so that whatever the requestor does after
//   its read comes after the copy; stamped with the server's time then, or
//   with the time of its copy before, the oldest the server takes while that
//   is the clipboard's last change, as an application handling an old key's
//   event late does.
// It refuses a request for a form it does not offer; with "--answer
// offered-forms" it leaves such a request unanswered, as some clipboard tools
// do, and with "--answer form-list" it tells its forms but leaves every
// request for one unanswered, as a hung application does. With
// "--keep-clipboard" it keeps the clipboard, as a clipboard manager does:
// whenever another client takes it, it reads that client's text
// (UTF8_STRING, sent whole) and takes the clipboard itself with the same
// text. With "--exit-on-error" it exits on any error the X server reports, as
// an Xlib program with the default error handler does. It ends when its input
// ends.

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <class T>
using Owned = std::unique_ptr<T, Free>;

using Event = Owned<xcb_generic_event_t>;

// Forms larger than this go in pieces of this size.
constexpr std::size_t incrPiece = 64 * 1024;

void say(const std::string& line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

int nibble(char digit)
{
    return digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
}

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(nibble(hex[at]) << 4 | nibble(hex[at + 1]));
    return bytes;
}

std::string toHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += digits[static_cast<unsigned char>(byte) >> 4];
        hex += digits[static_cast<unsigned char>(byte) & 0xf];
    }
    return hex;
}

class CopyingClient {
public:
    // The requests it leaves unanswered.
    enum class Ignored { none, otherForms, everyForm };

    CopyingClient(Ignored ignored, bool keepsClipboard, bool exitsOnError)
        : connection_(xcb_connect(nullptr, nullptr)), ignored_(ignored), exitsOnError_(exitsOnError)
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
        incr_ = atom("INCR");
        utf8_ = atom("UTF8_STRING");
        plainText_ = atom("text/plain;charset=utf-8");
        stampProperty_ = atom("_QEL_TEST_COPY_TIME");
        keptProperty_ = atom("_QEL_TEST_KEPT");
        if (keepsClipboard)
            watchClipboard();
        xcb_flush(connection_);
    }

    ~CopyingClient() { xcb_disconnect(connection_); }

    int fileDescriptor() const { return xcb_get_file_descriptor(connection_); }

    // Copies `text` stamped with the server's time now, or with that of the
    // copy before.
    void copy(const std::string& text, bool stampedNow = true)
    {
        say(claim({{utf8_, text}, {plainText_, text}}, {}, stampedNow) ? "copied" : "refused");
    }

    // Copies `text` at once in `count` forms, each answered `answerAfter`
    // after it is asked for.
    void copyInForms(const std::string& text, int count, std::chrono::milliseconds answerAfter)
    {
        std::vector<std::string> names;
        for (int form = 2; form <= count; ++form)
            names.push_back("application/x-qel-form-" + std::to_string(form));
        const std::vector<xcb_atom_t> targets = atoms(names);
        std::vector<Form> forms{{utf8_, text}};
        for (int form = 2; form <= count; ++form)
            forms.push_back(
                {targets[static_cast<std::size_t>(form - 2)], text + " (form " + std::to_string(form) + ")"});
        say(claim(std::move(forms), answerAfter, true) ? "copied" : "refused");
    }

    // Copies each of `texts` as a form of its own.
    void copyForms(const std::vector<std::string>& texts)
    {
        std::vector<Form> forms;
        for (const std::string& text : texts) {
            const xcb_atom_t target =
                forms.empty() ? utf8_ : atom("application/x-qel-form-" + std::to_string(forms.size() + 1));
            forms.push_back({target, text});
        }
        say(claim(std::move(forms), {}, true) ? "copied" : "refused");
    }

    // Copies `text`, telling `count` targets when asked for them.
    void copyListing(const std::string& text, std::size_t count)
    {
        say(claim({{utf8_, text}, {plainText_, text}}, {}, true, count) ? "copied" : "refused");
    }

    // Copies `text`, sending it as UTF8_STRING without end.
    void copyEndless(const std::string& text)
    {
        std::string piece;
        while (piece.size() + text.size() <= incrPiece && !text.empty())
            piece += text;
        say(claim({{utf8_, piece, true}, {plainText_, text}}, {}, true) ? "copied" : "refused");
    }

    // The copy to make once the next request for the text is answered, or
    // every one.
    void copyWhenRead(const std::string& text, bool stampedNow, bool always)
    {
        copyWhenRead_ = text;
        whenReadStampedNow_ = stampedNow;
        copyWhenReadAlways_ = always;
    }

    // Handles what has come, and sends the answers that are due.
    void answerRequests()
    {
        while (!deferred_.empty()) {
            const Event event = std::move(deferred_.front());
            deferred_.pop_front();
            handle(*event);
        }
        while (const Event event{xcb_poll_for_event(connection_)})
            handle(*event);
        while (!due_.empty() && due_.front().first <= Clock::now()) {
            const xcb_selection_request_event_t request = due_.front().second;
            due_.pop_front();
            answer(request);
        }
        xcb_flush(connection_);
    }

    void answerRequestsFor(std::chrono::microseconds time)
    {
        const auto until = Clock::now() + time;
        while (Clock::now() < until)
            answerRequests();
    }

    // How long poll() may wait before an answer is due: -1 for as long as it
    // takes.
    int msUntilAnswerDue() const
    {
        if (due_.empty())
            return -1;
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::ceil<std::chrono::milliseconds>(due_.front().first - Clock::now()).count()));
    }

private:
    // One form of its copy: the target it is asked for by, and its bytes.
    struct Form {
        xcb_atom_t target;
        std::string bytes;
        bool endless = false; // sent in pieces over and over, without end
    };

    // A large form on its way to a requestor in pieces.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::uint8_t format;
        std::string bytes;
        bool endless;
        std::size_t sent = 0;
    };

    xcb_atom_t atom(std::string_view name)
    {
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The atoms of `names`, asked for all at once.
    std::vector<xcb_atom_t> atoms(const std::vector<std::string>& names)
    {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const std::string& name : names)
            cookies.push_back(xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()));
        std::vector<xcb_atom_t> atoms;
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
            atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
        return atoms;
    }

    void watchClipboard()
    {
        Owned<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) {
            std::fputs("qel-test-copying-client: the X server lacks XFIXES\n", stderr);
            std::exit(1);
        }
        ownerChanged_ = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        xcb_xfixes_select_selection_input(connection_, window_, clipboard_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    }

    // Takes the clipboard with `forms`; tells whether the server let it.
    bool claim(std::vector<Form> forms, std::chrono::milliseconds answerAfter, bool stampedNow, std::size_t listing = 0)
    {
        const xcb_timestamp_t time = stampedNow ? serverTime() : claimedAt_;
        forms_ = std::move(forms);
        listing_ = listing;
        answerAfter_ = answerAfter;
        claimedAt_ = time;
        xcb_set_selection_owner(connection_, window_, clipboard_, time);
        return owner() == window_;
    }

    xcb_window_t owner()
    {
        const Owned<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Waits for the first event that `wanted` takes; the others are handled
    // meanwhile, but for another client's taking of the clipboard, which is
    // kept for later so that keeping a copy never starts inside another.
    template <class Wanted>
    Event waitFor(Wanted wanted)
    {
        xcb_flush(connection_);
        while (Event event{xcb_wait_for_event(connection_)}) {
            if (wanted(*event))
                return event;
            if (ownerChanged_ && event->response_type == ownerChanged_)
                deferred_.push_back(std::move(event));
            else
                handle(*event);
        }
        std::exit(1); // the connection broke
    }

    // The time of a change to its own window, as the server stamps it.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stampProperty_, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        const Event stamp = waitFor([&](const xcb_generic_event_t& event) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change.window == window_ &&
                   change.atom == stampProperty_;
        });
        return reinterpret_cast<const xcb_property_notify_event_t*>(stamp.get())->time;
    }

    void handle(const xcb_generic_event_t& event)
    {
        const std::uint8_t type = event.response_type & 0x7f;
        if (event.response_type == 0 && exitsOnError_) {
            std::fputs("qel-test-copying-client: the X server reported an error\n", stderr);
            std::exit(3);
        }
        if (type == XCB_SELECTION_REQUEST)
            request(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        else if (type == XCB_PROPERTY_NOTIFY)
            sendNextPiece(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        else if (ownerChanged_ && event.response_type == ownerChanged_)
            keep(reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event));
    }

    void request(const xcb_selection_request_event_t& request)
    {
        if (request.target != targets_ && request.target != timestamp_ && answerAfter_.count() > 0)
            due_.emplace_back(Clock::now() + answerAfter_, request);
        else
            answer(request);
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
        const auto form =
            std::ranges::find_if(forms_, [&](const Form& offered) { return offered.target == request.target; });
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered{targets_, timestamp_};
            for (const Form& each : forms_)
                offered.push_back(each.target);
            const std::size_t own = offered.size();
            for (std::size_t at = own; at < listing_; ++at)
                offered.push_back(offered[at % own]);
            send(request.requestor, notice.property, XCB_ATOM_ATOM, 32,
                 std::string(reinterpret_cast<const char*>(offered.data()), offered.size() * sizeof(xcb_atom_t)));
        } else if (request.target == timestamp_) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notice.property,
                                XCB_ATOM_INTEGER, 32, 1, &claimedAt_);
        } else if (ignored_ == Ignored::everyForm) {
            return;
        } else if (form != forms_.end()) {
            send(request.requestor, notice.property, form->target, 8, form->bytes, form->endless);
            if (copyWhenRead_ && (request.target == utf8_ || request.target == plainText_))
                copy(copyWhenReadAlways_ ? *copyWhenRead_ : *std::exchange(copyWhenRead_, std::nullopt),
                     whenReadStampedNow_);
        } else if (ignored_ == Ignored::otherForms) {
            return;
        } else {
            notice.property = XCB_ATOM_NONE;
        }
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
    }

    // Puts `bytes` on the requestor's property, in units of `format` bits,
    // or the mark of a value sent in pieces, the first of which goes once the
    // requestor deletes the mark.
    void send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::string bytes,
              bool endless = false)
    {
        if (bytes.size() <= incrPiece && !endless) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, format,
                                static_cast<std::uint32_t>(bytes.size() / (format / 8)), bytes.data());
            return;
        }
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(bytes.size());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
        transfers_.push_back({requestor, property, type, format, std::move(bytes), endless});
    }

    // The requestor took a piece, or the mark: the next piece goes, an empty
    // one after the last.
    void sendNextPiece(const xcb_property_notify_event_t& change)
    {
        const auto transfer = std::ranges::find_if(transfers_, [&](const Transfer& each) {
            return each.requestor == change.window && each.property == change.atom;
        });
        if (change.state != XCB_PROPERTY_DELETE || transfer == transfers_.end())
            return;
        const std::size_t length = std::min(incrPiece, transfer->bytes.size() - transfer->sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property, transfer->type,
                            transfer->format, static_cast<std::uint32_t>(length / (transfer->format / 8)),
                            transfer->bytes.data() + transfer->sent);
        if (!transfer->endless)
            transfer->sent += length;
        if (length == 0)
            transfers_.erase(transfer);
        xcb_flush(connection_);
    }

    // Another client took the clipboard: its text is read and copied.
    void keep(const xcb_xfixes_selection_notify_event_t& change)
    {
        // Its own claims, and a taking that another has already followed.
        if (change.owner == window_ || change.owner == XCB_WINDOW_NONE || owner() != change.owner)
            return;
        xcb_convert_selection(connection_, window_, clipboard_, utf8_, keptProperty_, XCB_CURRENT_TIME);
        const Event notice = waitFor([&](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t&>(event).requestor == window_;
        });
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notice.get())->property == XCB_ATOM_NONE)
            return;
        const Owned<xcb_get_property_reply_t> value(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, keptProperty_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr));
        if (!value)
            return;
        const std::string text(static_cast<const char*>(xcb_get_property_value(value.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
        if (claim({{utf8_, text}, {plainText_, text}}, {}, true))
            say("kept " + toHex(text));
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, utf8_ = 0, plainText_ = 0, stampProperty_ = 0,
               keptProperty_ = 0;
    // The event XFIXES sends when a client takes the clipboard, while it
    // keeps the clipboard; 0 otherwise.
    std::uint8_t ownerChanged_ = 0;
    std::vector<Form> forms_;
    // How many targets it tells when asked for them, its own over and over;
    // its own alone when fewer.
    std::size_t listing_ = 0;
    std::chrono::milliseconds answerAfter_{};
    std::deque<std::pair<Clock::time_point, xcb_selection_request_event_t>> due_;
    std::vector<Transfer> transfers_;
    std::deque<Event> deferred_;
    xcb_timestamp_t claimedAt_ = 0;
    std::optional<std::string> copyWhenRead_;
    bool whenReadStampedNow_ = true;
    bool copyWhenReadAlways_ = false;
    const Ignored ignored_;
    const bool exitsOnError_;
};

// The text after a command's arguments.
std::string textAfter(std::string_view command, int arguments)
{
    std::size_t at = 0;
    for (int skipped = 0; skipped <= arguments; ++skipped)
        at = command.find(' ', at) + 1;
    return fromHex(command.substr(at));
}

// The command's argument at `index`, from 0.
std::string_view argument(std::string_view command, int index = 0)
{
    std::size_t start = 0;
    for (int skipped = 0; skipped <= index; ++skipped)
        start = command.find(' ', start) + 1;
    return command.substr(start, command.find(' ', start) - start);
}

void run(CopyingClient& client, std::string_view command)
{
    if (command.starts_with("copy ")) {
        client.answerRequestsFor(std::chrono::microseconds(std::stol(std::string(argument(command)))));
        client.copy(textAfter(command, 1));
    } else if (command.starts_with("copy-in-forms ")) {
        client.copyInForms(textAfter(command, 2), std::stoi(std::string(argument(command))),
                           std::chrono::milliseconds(std::stol(std::string(argument(command, 1)))));
    } else if (command.starts_with("copy-forms ")) {
        std::vector<std::string> texts;
        for (std::size_t at = command.find(' '); at != std::string_view::npos; at = command.find(' ', at + 1))
            texts.push_back(fromHex(command.substr(at + 1, command.find(' ', at + 1) - at - 1)));
        client.copyForms(texts);
    } else if (command.starts_with("copy-listing ")) {
        client.copyListing(textAfter(command, 1), std::stoul(std::string(argument(command))));
    } else if (command.starts_with("copy-endless ")) {
        client.copyEndless(textAfter(command, 0));
    } else if (command.starts_with("copy-when-read ")) {
        client.copyWhenRead(textAfter(command, 2), argument(command) == "now",
                            command.find(" always ") != command.npos);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string_view answered;
    bool keepsClipboard = false;
    bool exitsOnError = false;
    for (int at = 1; at < argc; ++at) {
        if (std::string_view(argv[at]) == "--answer" && at + 1 < argc)
            answered = argv[++at];
        else if (std::string_view(argv[at]) == "--keep-clipboard")
            keepsClipboard = true;
        else if (std::string_view(argv[at]) == "--exit-on-error")
            exitsOnError = true;
    }
    CopyingClient client(answered == "offered-forms" ? CopyingClient::Ignored::otherForms
                         : answered == "form-list"   ? CopyingClient::Ignored::everyForm
                                                     : CopyingClient::Ignored::none,
                         keepsClipboard, exitsOnError);
    say("ready");
    std::string pending;
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {client.fileDescriptor(), POLLIN, 0}};
    for (;;) {
        client.answerRequests();
        if (poll(watched, 2, client.msUntilAnswerDue()) <= 0)
            continue;
        if (watched[1].revents & (POLLERR | POLLHUP))
            return 1;
        if (!(watched[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[64 * 1024];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            return 0; // the test has gone
        // Only what came now can end a line: a long one comes in many reads.
        std::size_t from = pending.size();
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending.find('\n', from)) != std::string::npos; from = 0) {
            run(client, std::string_view(pending).substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}
