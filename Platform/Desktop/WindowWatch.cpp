#include "Platform/Desktop/WindowWatch.h"

#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>

namespace Platform {

WindowWatch::WindowWatch()
    : protocols_(connection_.atom("WM_PROTOCOLS")), pingProtocol_(connection_.atom("_NET_WM_PING"))
{
    const std::uint32_t rootEvents = eventsOf(connection_.root(), false);
    if (const auto error = connection_.check(xcb_change_window_attributes_checked(connection_.raw(), connection_.root(),
                                                                                  XCB_CW_EVENT_MASK, &rootEvents)))
        throw X11Unavailable("Cannot watch the windows of the X display: " + error->description());
}

std::uint32_t WindowWatch::eventsOf(xcb_window_t window, bool watched) const
{
    // Answers to pings go to the root window, for the clients that listen to
    // what happens to the root's children (GTK sends them so) or to the root
    // itself (Qt does): the root always keeps both.
    if (window == connection_.root())
        return XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    return watched ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
}

std::optional<xcb_window_t> WindowWatch::pingableWindow(xcb_window_t window)
{
    for (xcb_window_t current = window;;) {
        auto protocols = connection_.reply(
            xcb_get_property_reply, xcb_get_property(connection_.raw(), 0, current, protocols_, XCB_ATOM_ATOM, 0, 64));
        if (!protocols)
            return std::nullopt;
        if (protocols->format == 32 && xcb_get_property_value_length(protocols.get()) > 0) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
            const auto count = static_cast<std::size_t>(xcb_get_property_value_length(protocols.get())) / 4;
            if (std::find(atoms, atoms + count, pingProtocol_) != atoms + count)
                return current;
            return std::nullopt;
        }
        auto tree = connection_.reply(xcb_query_tree_reply, xcb_query_tree(connection_.raw(), current));
        // Above a program's top-level window are only the window manager's
        // frame and the root.
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return std::nullopt;
        current = tree->parent;
    }
}

bool WindowWatch::watch(xcb_window_t window)
{
    const std::uint32_t events = eventsOf(window, true);
    return !connection_.check(
        xcb_change_window_attributes_checked(connection_.raw(), window, XCB_CW_EVENT_MASK, &events));
}

void WindowWatch::unwatch(xcb_window_t window)
{
    const std::uint32_t events = eventsOf(window, false);
    // A window gone meanwhile sends an error among the events, which is dropped.
    xcb_change_window_attributes(connection_.raw(), window, XCB_CW_EVENT_MASK, &events);
    connection_.flush();
}

void WindowWatch::ping(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = pingProtocol_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    xcb_send_event(connection_.raw(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    connection_.flush();
}

WindowWatch::RoundTrip WindowWatch::startRoundTrip()
{
    const RoundTrip roundTrip = xcb_get_input_focus(connection_.raw()).sequence;
    connection_.flush();
    return roundTrip;
}

bool WindowWatch::roundTripDone(RoundTrip roundTrip)
{
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool done = xcb_poll_for_reply(connection_.raw(), roundTrip, &reply, &error) != 0;
    std::free(reply);
    std::free(error);
    return done || xcb_connection_has_error(connection_.raw()) != 0;
}

void WindowWatch::forgetRoundTrip(RoundTrip roundTrip)
{
    xcb_discard_reply(connection_.raw(), roundTrip);
}

void WindowWatch::watchSelections()
{
    if (xfixesEvents_)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_.raw(), &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        throw X11Unavailable("The X server cannot tell who takes a selection: it lacks the XFIXES extension");
    // The extension answers nothing before a client has said which version it
    // speaks.
    connection_.reply(xcb_xfixes_query_version_reply,
                      xcb_xfixes_query_version(connection_.raw(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION));
    for (const char* selection : {"CLIPBOARD", "PRIMARY"})
        xcb_xfixes_select_selection_input(connection_.raw(), connection_.root(), connection_.atom(selection),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // In force once this returns: every taking after it is told.
    connection_.sync();
    xfixesEvents_ = xfixes->first_event;
}

std::vector<WindowWatch::Event> WindowWatch::readEvents()
{
    std::vector<Event> events;
    while (const X11Owned<xcb_generic_event_t> event = connection_.pollForEvent()) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (xfixesEvents_ && type == *xfixesEvents_ + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
            events.push_back({Event::Kind::selectionTaken, notice->owner, notice->selection,
                              notice->selection_timestamp, notice->timestamp});
            continue;
        }
        switch (type) {
        case XCB_DESTROY_NOTIFY:
            events.push_back(
                {Event::Kind::destroyed, reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window});
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            // The window manager's pings carry a time of their own.
            if (message->type == protocols_ && message->format == 32 && message->data.data32[0] == pingProtocol_ &&
                message->data.data32[1] == XCB_CURRENT_TIME)
                events.push_back({Event::Kind::answered, message->data.data32[2]});
            break;
        }
        default: break;
        }
    }
    return events;
}

} // namespace Platform
