#include "Platform/Desktop/WindowWatch.h"

#include <algorithm>

namespace Platform {

WindowWatch::WindowWatch()
    : protocols_(connection_.atom("WM_PROTOCOLS")), pingProtocol_(connection_.atom("_NET_WM_PING"))
{
    // Answers to pings go to the root window, for the clients that listen to
    // what happens to the root's children (GTK sends them so) or to the root
    // itself (Qt does).
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (const auto error = connection_.check(xcb_change_window_attributes_checked(connection_.raw(), connection_.root(),
                                                                                  XCB_CW_EVENT_MASK, &rootEvents)))
        throw X11Unavailable("Cannot watch the windows of the X display: " + error->description());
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
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    return !connection_.check(
        xcb_change_window_attributes_checked(connection_.raw(), window, XCB_CW_EVENT_MASK, &events));
}

void WindowWatch::unwatch(xcb_window_t window)
{
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    // A window gone meanwhile sends an error among the events, which is dropped.
    xcb_change_window_attributes(connection_.raw(), window, XCB_CW_EVENT_MASK, &none);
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

std::vector<WindowWatch::Event> WindowWatch::readEvents()
{
    std::vector<Event> events;
    while (const X11Owned<xcb_generic_event_t> event = connection_.pollForEvent()) {
        switch (event->response_type & 0x7f) {
        case XCB_DESTROY_NOTIFY:
            events.push_back(
                {Event::Kind::destroyed, reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window});
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type == protocols_ && message->format == 32 && message->data.data32[0] == pingProtocol_)
                events.push_back({Event::Kind::answered, message->data.data32[2]});
            break;
        }
        default: break;
        }
    }
    return events;
}

} // namespace Platform
