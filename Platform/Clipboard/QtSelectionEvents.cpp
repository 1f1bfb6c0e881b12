#include "Platform/Clipboard/QtSelectionEvents.h"

#include <QtGui/private/qtx11extras_p.h>

namespace Platform {

void catchUpWithServerTime()
{
    if (QX11Info::isPlatformX11())
        QX11Info::setAppTime(QX11Info::getTimestamp());
}

bool selectionRequestsWaiting()
{
    if (!QX11Info::isPlatformX11())
        return false;
    // Qt waits for the server's answer to this to reach its queue, where it
    // comes after every event the server sent before.
    QX11Info::getTimestamp();
    bool waiting = false;
    QX11Info::peekEventQueue(
        [](xcb_generic_event_t* event, void* found) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
                return false;
            *static_cast<bool*>(found) = true;
            return true; // no need to look further
        },
        &waiting);
    return waiting;
}

} // namespace Platform
