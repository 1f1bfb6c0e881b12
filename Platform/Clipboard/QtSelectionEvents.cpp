#include "Platform/Clipboard/QtSelectionEvents.h"

#include "Platform/Desktop/X11Connection.h"

#include <QtGui/private/qtx11extras_p.h>

#include <cstdint>
#include <string_view>

namespace Platform {

namespace {

// An unmapped window of Qt's connection that only this thread changes and
// sends marks to. The server puts the notice of each change, and each mark,
// in Qt's queue after every event it sent Qt before. Qt's own way to the
// server's time changes the root window instead, whose notices every Qt
// client gets: it takes the first in its queue, which may be another
// client's, or its own earlier one's, and so older than a copy made since.
struct QueueMark {
    xcb_window_t window;
    xcb_atom_t type;
    std::uint32_t count = 0;
};

xcb_atom_t atomOn(xcb_connection_t* connection, std::string_view name)
{
    const X11Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

QueueMark& queueMark()
{
    static QueueMark mark = [] {
        xcb_connection_t* connection = QX11Info::connection();
        const xcb_window_t window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, 0, window, QX11Info::appRootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return QueueMark{window, atomOn(connection, "_QEL_QUEUE_MARK")};
    }();
    return mark;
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
        if (message->window == search.mark.window && message->data.data32[0] == search.mark.count)
            search.markSeen = true;
        break;
    }
    default: break;
    }
    return search.markSeen; // then no need to look further
}

// Changes the window's property, sends a mark after the change, and looks
// through Qt's queue once the mark is there, handling no event.
QueueLook lookThroughQtsQueue()
{
    xcb_connection_t* connection = QX11Info::connection();
    QueueMark& mark = queueMark();
    // Appending nothing changes the property all the same.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, mark.window, mark.type, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = mark.window;
    message.type = mark.type;
    message.data.data32[0] = ++mark.count;
    xcb_send_event(connection, false, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    QueueSearch search{mark};
    // Qt's reader thread moves what has arrived into its queue a moment later.
    while (!search.markSeen && !xcb_connection_has_error(connection)) {
        X11Connection::sync(connection);
        search.look = {};
        QX11Info::peekEventQueue(lookAt, &search);
    }
    return search.look;
}

} // namespace

void catchUpWithServerTime()
{
    if (QX11Info::isPlatformX11())
        QX11Info::setAppTime(lookThroughQtsQueue().changedAt);
}

bool selectionRequestsWaiting()
{
    return QX11Info::isPlatformX11() && lookThroughQtsQueue().requestWaiting;
}

} // namespace Platform
