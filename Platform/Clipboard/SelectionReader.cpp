#include "Platform/Clipboard/SelectionReader.h"

#include "Platform/Clipboard/SelectionForms.h"
#include "Platform/Desktop/X11Connection.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// How much of a property one request reads, in 4-byte units: a larger value
// comes in several replies, so that no single one grows without bound.
constexpr std::uint32_t propertyReadLength = 1 << 16;

// The owner's answer to a request for one target.
struct Answer {
    enum class Outcome { sent, refused, late } outcome;
    std::string bytes;
};

// A property's value as read.
struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE; // none when the window has no such property
    std::string bytes;
};

// One read of a selection, on a connection and a window of its own that end
// with it: nothing is shared with another thread, nor with Qt, whose queue
// the owner's answers would otherwise land in.
class SelectionTransfer {
public:
    SelectionTransfer(Selection selection, std::uint32_t asOf, Clock::time_point deadline)
        : deadline_(deadline), asOf_(asOf), window_(xcb_generate_id(connection_.raw())),
          selection_(selection == Selection::primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : connection_.atom("CLIPBOARD")),
          property_(connection_.atom("_QEL_SELECTION_READ")), incr_(connection_.atom("INCR"))
    {
        // The owner hands a large form over in pieces, each put on the
        // window's property once the one before is taken.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_.raw(), 0, window_, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }

    ~SelectionTransfer()
    {
        xcb_destroy_window(connection_.raw(), window_);
        connection_.flush();
    }

    SelectionTransfer(const SelectionTransfer&) = delete;
    SelectionTransfer& operator=(const SelectionTransfer&) = delete;

    xcb_atom_t atom(std::string_view name) { return connection_.atom(name); }

    // Asks the owner for the selection as `target` and waits for all of it
    // until the limit.
    Answer ask(xcb_atom_t target)
    {
        if (Clock::now() >= deadline_)
            return {Answer::Outcome::late, {}};
        xcb_convert_selection(connection_.raw(), window_, selection_, target, property_, asOf_);
        connection_.flush();
        xcb_atom_t property = XCB_ATOM_NONE;
        while (true) {
            const X11Owned<xcb_generic_event_t> event = nextEvent();
            if (!event)
                return {Answer::Outcome::late, {}};
            const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notice->requestor == window_ &&
                notice->selection == selection_ && notice->target == target) {
                property = notice->property;
                break;
            }
        }
        if (property == XCB_ATOM_NONE)
            return {Answer::Outcome::refused, {}};
        PropertyValue value = take(property);
        if (value.type != incr_)
            return {Answer::Outcome::sent, std::move(value.bytes)};
        // Taking the INCR property asked for the first piece; an empty piece
        // ends the form.
        std::string bytes;
        while (const X11Owned<xcb_generic_event_t> event = nextEvent()) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || change->window != window_ ||
                change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            PropertyValue piece = take(property);
            // Gone already: the notice of a value that was taken before.
            if (piece.type == XCB_ATOM_NONE)
                continue;
            if (piece.bytes.empty())
                return {Answer::Outcome::sent, std::move(bytes)};
            bytes += piece.bytes;
        }
        return {Answer::Outcome::late, {}};
    }

    // The names of `atoms`, asked for all at once; an empty one for an atom
    // the server does not know.
    std::vector<std::string> names(const std::vector<xcb_atom_t>& atoms)
    {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (const xcb_atom_t atom : atoms)
            cookies.push_back(xcb_get_atom_name(connection_.raw(), atom));
        std::vector<std::string> names;
        for (const xcb_get_atom_name_cookie_t cookie : cookies) {
            const auto name = connection_.reply(xcb_get_atom_name_reply, cookie);
            names.push_back(name ? std::string(xcb_get_atom_name_name(name.get()),
                                               static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())))
                                 : std::string());
        }
        return names;
    }

private:
    // The next event, waiting for it until the limit; none once the limit has
    // passed, or the connection has broken and none can come.
    X11Owned<xcb_generic_event_t> nextEvent()
    {
        while (true) {
            if (X11Owned<xcb_generic_event_t> event = connection_.pollForEvent())
                return event;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection_.raw()))
                return nullptr;
            pollfd descriptor{connection_.fileDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
        }
    }

    // Reads the window's `property` whole and deletes it, which tells an
    // owner sending in pieces to send the next.
    PropertyValue take(xcb_atom_t property)
    {
        PropertyValue value;
        for (std::uint32_t offset = 0;;) {
            // The server deletes the property with the request that reads
            // its end.
            const auto part = connection_.reply(
                xcb_get_property_reply, xcb_get_property(connection_.raw(), 1, window_, property,
                                                         XCB_GET_PROPERTY_TYPE_ANY, offset, propertyReadLength));
            if (!part)
                return {};
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(part.get()));
            value.type = part->type;
            value.bytes.append(static_cast<const char*>(xcb_get_property_value(part.get())), length);
            if (part->bytes_after == 0 || length == 0)
                return value;
            offset += static_cast<std::uint32_t>(length / 4);
        }
    }

    X11Connection connection_;
    const Clock::time_point deadline_;
    const std::uint32_t asOf_;
    const xcb_window_t window_;
    const xcb_atom_t selection_;
    const xcb_atom_t property_;
    const xcb_atom_t incr_;
};

// Reads the forms of `selection`, or only its plain text.
SelectionRead readForms(Selection selection, std::uint32_t asOf, std::chrono::milliseconds limit, bool textAlone)
{
    SelectionTransfer transfer(selection, asOf, Clock::now() + limit);
    SelectionRead read;
    const Answer targets = transfer.ask(transfer.atom("TARGETS"));
    if (targets.outcome == Answer::Outcome::late) {
        read.formsUnknown = true;
        return read;
    }
    std::vector<xcb_atom_t> offered(targets.bytes.size() / sizeof(xcb_atom_t));
    std::copy_n(targets.bytes.data(), offered.size() * sizeof(xcb_atom_t), reinterpret_cast<char*>(offered.data()));
    std::erase(offered, xcb_atom_t(XCB_ATOM_NONE));
    const std::vector<std::string> names = transfer.names(offered);
    std::unordered_map<std::string, xcb_atom_t> atoms;
    for (std::size_t i = 0; i < names.size(); ++i)
        atoms.emplace(names[i], offered[i]);

    std::vector<SelectionForm> forms = selectionForms(names);
    if (textAlone)
        std::erase_if(forms, [](const SelectionForm& form) { return form.type != "text/plain"; });
    bool late = false;
    for (const SelectionForm& form : forms) {
        if (!late) {
            Answer answer = transfer.ask(atoms.at(form.target));
            late = answer.outcome == Answer::Outcome::late;
            // A form refused, or sent empty, is none the owner holds.
            if (answer.outcome == Answer::Outcome::sent) {
                std::string bytes = formBytes(form, std::move(answer.bytes));
                if (!bytes.empty())
                    read.items.push_back({form.type, std::move(bytes)});
            }
        }
        // Once the limit has passed no form is asked for any more.
        if (late)
            read.givenUp.push_back(form.type);
    }
    return read;
}

} // namespace

SelectionRead readSelection(Selection selection, std::uint32_t asOf, std::chrono::milliseconds limit)
{
    return readForms(selection, asOf, limit, false);
}

std::optional<std::string> readSelectionText(Selection selection, std::chrono::milliseconds limit)
{
    SelectionRead text = readForms(selection, XCB_CURRENT_TIME, limit, true);
    if (text.items.empty())
        return std::nullopt;
    return std::move(text.items.front().data);
}

} // namespace Platform
