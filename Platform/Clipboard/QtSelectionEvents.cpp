#include "Platform/Clipboard/QtSelectionEvents.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/X11Connection.h"
#include "Platform/Log/Log.h"

#include <QtGui/private/qtx11extras_p.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace Platform {

namespace {

// How long a look through Qt's queue waits for its mark: Qt's reader thread
// takes it in within a moment, unless something has gone wrong.
constexpr std::chrono::seconds queueLookLimit{1};

// An unmapped window of Qt's connection that only this thread changes and
// sends marks to. The server puts the notice of each change, and each mark,
// in Qt's queue after every event it sent Qt before. Qt's own way to the
// server's time changes the root window instead, whose notices every Qt
// client gets: it takes the first in its queue, which may be another
// client's, or its own earlier one's, and so older than a copy made since.
// Any client may destroy the window: a new one is made then.
struct QueueMark {
    xcb_window_t window = XCB_NONE;
    xcb_atom_t type = XCB_NONE;
    std::uint32_t count = 0;
};

xcb_atom_t atomOn(xcb_connection_t* connection, std::string_view name)
{
    const X11Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void makeMarkWindow(xcb_connection_t* connection, QueueMark& mark)
{
    mark.window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, 0, mark.window, QX11Info::appRootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    if (mark.type == XCB_ATOM_NONE)
        mark.type = atomOn(connection, "_QEL_QUEUE_MARK");
}

// Changes the window's property and sends the next mark after the change;
// false when the server refused, as it does once the window is gone.
bool sendMark(xcb_connection_t* connection, QueueMark& mark)
{
    // Appending nothing changes the property all the same.
    const xcb_void_cookie_t changed = xcb_change_property_checked(connection, XCB_PROP_MODE_APPEND, mark.window,
                                                                  mark.type, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = mark.window;
    message.type = mark.type;
    message.data.data32[0] = ++mark.count;
    const xcb_void_cookie_t sent = xcb_send_event_checked(connection, false, mark.window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&message));
    const X11Owned<xcb_generic_error_t> changeRefused(xcb_request_check(connection, changed));
    const X11Owned<xcb_generic_error_t> markRefused(xcb_request_check(connection, sent));
    return !changeRefused && !markRefused;
}

// What Qt's queue holds up to a mark: the time of the last change made
// before it, and whether a request for a selection waits there.
struct QueueLook {
    xcb_timestamp_t changedAt = XCB_CURRENT_TIME;
    bool requestWaiting = false;
};

struct QueueSearch {
    const QueueMark& mark;
    QueueLook look;
    bool markSeen = false;
};

bool lookAt(xcb_generic_event_t* event, void* searching)
{
    auto& search = *static_cast<QueueSearch*>(searching);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: search.look.requestWaiting = true; break;
    case XCB_PROPERTY_NOTIFY: {
        // The last before the mark is the change made with it.
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notice->window == search.mark.window)
            search.look.changedAt = notice->time;
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == search.mark.type && message->format == 32 && message->data.data32[0] == search.mark.count)
            search.markSeen = true;
        break;
    }
    default: break;
    }
    return search.markSeen; // then no need to look further
}

// Changes the window's property, sends a mark after the change, and looks
// through Qt's queue once the mark is there, handling no event. None when
// the mark did not show within the limit; the window is made anew where a
// client has destroyed it.
std::optional<QueueLook> lookThroughQtsQueue()
{
    const Logger log("Platform", "Clipboard");
    xcb_connection_t* connection = QX11Info::connection();
    static QueueMark mark;
    if (mark.window == XCB_NONE)
        makeMarkWindow(connection, mark);
    if (!sendMark(connection, mark)) {
        makeMarkWindow(connection, mark);
        if (!sendMark(connection, mark)) {
            log.error("Qt's events could not be looked through: the server refused the mark");
            return std::nullopt;
        }
    }
    QueueSearch search{mark, {}};
    // The server has sent the mark; Qt's reader thread moves it into the
    // queue a moment later.
    const auto giveUpAt = std::chrono::steady_clock::now() + queueLookLimit;
    for (;;) {
        search.look = {};
        QX11Info::peekEventQueue(lookAt, &search);
        if (search.markSeen)
            return search.look;
        if (xcb_connection_has_error(connection) || std::chrono::steady_clock::now() >= giveUpAt) {
            log.error("Qt's events could not be looked through: its queue did not take in the mark within " +
                      std::to_string(queueLookLimit.count()) + " s");
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

} // namespace

void catchUpWithServerTime()
{
    if (!QX11Info::isPlatformX11())
        return;
    if (const std::optional<QueueLook> look = lookThroughQtsQueue())
        QX11Info::setAppTime(look->changedAt);
}

bool selectionRequestsWaiting()
{
    if (!QX11Info::isPlatformX11())
        return false;
    const std::optional<QueueLook> look = lookThroughQtsQueue();
    return look && look->requestWaiting;
}

std::optional<std::uint32_t> serverTime()
{
    if (!QX11Info::isPlatformX11())
        return std::nullopt;
    const std::optional<QueueLook> look = lookThroughQtsQueue();
    if (!look)
        throw ClipboardUnavailable("The X server's time could not be learnt: Qt's events could not be looked through");
    return look->changedAt;
}

void setQtTime(std::uint32_t time)
{
    if (QX11Info::isPlatformX11())
        QX11Info::setAppTime(time);
}

bool isQtsWindow(std::uint32_t window)
{
    if (!QX11Info::isPlatformX11())
        return false;
    // The windows of a connection carry its resource base.
    const xcb_setup_t* setup = xcb_get_setup(QX11Info::connection());
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace Platform
