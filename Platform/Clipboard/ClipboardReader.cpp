#include "Platform/Clipboard/ClipboardReader.h"

#include "Platform/Desktop/WindowProcess.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <unistd.h>

namespace Platform {

namespace {

// Sees each X event before Qt handles it. Qt answers a selection request as
// soon as this has seen it, so the request's window names the reader until
// the next event comes, or the event loop goes on to other work.
class SelectionRequestWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit SelectionRequestWatch(QCoreApplication& application) : QObject(&application)
    {
        application.installNativeEventFilter(this);
    }

    std::optional<xcb_window_t> requestor;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
            requestor.reset();
            return false;
        }
        requestor = reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor;
        QMetaObject::invokeMethod(
            this, [this] { requestor.reset(); }, Qt::QueuedConnection);
        return false;
    }
};

// Goes with the application it watches.
QPointer<SelectionRequestWatch> watch;

} // namespace

void watchClipboardReaders()
{
    if (!watch)
        watch = new SelectionRequestWatch(*QCoreApplication::instance());
}

std::optional<pid_t> currentClipboardReader()
{
    if (!watch || !watch->requestor)
        return getpid();
    return windowProcess(*watch->requestor);
}

} // namespace Platform
