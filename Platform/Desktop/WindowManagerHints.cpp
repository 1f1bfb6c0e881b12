#include "Platform/Desktop/WindowManagerHints.h"

#include "Platform/Desktop/X11Connection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace Platform {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// Who asks, in messages to the window manager: an ordinary application.
constexpr std::uint32_t fromApplication = 1;
constexpr std::uint32_t addState = 1; // _NET_WM_STATE_ADD

// A message about `window` to the window manager, which listens on the root.
void sendToWindowManager(const X11Connection& connection, xcb_window_t window, xcb_atom_t type,
                         std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection.raw(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

void keepOnAllDesktopsOutOfWindowLists(xcb_window_t window)
{
    X11Connection& connection = X11Connection::shared();
    // Appended, so the states the toolkit sets when it maps the window stay.
    const std::array<xcb_atom_t, 2> states{connection.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                           connection.atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection.raw(), XCB_PROP_MODE_APPEND, window, connection.atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, states.size(), states.data());
    xcb_change_property(connection.raw(), XCB_PROP_MODE_REPLACE, window, connection.atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    connection.flush();
}

void keepOnAllDesktopsOutOfWindowListsOnceMapped(xcb_window_t window, xcb_connection_t* mappedThrough)
{
    X11Connection& connection = X11Connection::shared();
    // Once the server has carried out the mapping, the window manager has
    // its request to map before any message sent from here.
    X11Connection::sync(mappedThrough);
    sendToWindowManager(connection, window, connection.atom("_NET_WM_DESKTOP"), {allDesktops, fromApplication});
    const xcb_atom_t state = connection.atom("_NET_WM_STATE");
    sendToWindowManager(connection, window, state,
                        {addState, connection.atom("_NET_WM_STATE_ABOVE"),
                         connection.atom("_NET_WM_STATE_SKIP_TASKBAR"), fromApplication});
    sendToWindowManager(connection, window, state,
                        {addState, connection.atom("_NET_WM_STATE_SKIP_PAGER"), XCB_ATOM_NONE, fromApplication});
    connection.flush();
}

bool isCompositingActive()
{
    try {
        X11Connection& connection = X11Connection::shared();
        const xcb_atom_t selection = connection.atom("_NET_WM_CM_S" + std::to_string(connection.screenNumber()));
        auto owner =
            connection.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(connection.raw(), selection));
        return owner && owner->owner != XCB_WINDOW_NONE;
    } catch (const X11Unavailable&) {
        return false;
    }
}

} // namespace Platform
