#include "Platform/Clipboard/ReadWait.h"

#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace Platform {

namespace {

int newEventDescriptor()
{
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    return descriptor;
}

} // namespace

ReadWait::Descriptor::~Descriptor()
{
    close(number);
}

void ReadWait::WakeUp::operator()() const
{
    eventfd_write(descriptor, 1);
}

ReadWait::ReadWait(X11Connection& connection, Clock::time_point deadline, std::stop_token stop)
    : connection_(connection), deadline_(deadline), stop_(std::move(stop)), wakeUp_(newEventDescriptor()),
      whenStopped_(stop_, WakeUp{wakeUp_.number})
{
}

bool ReadWait::goesOn() const
{
    return !stop_.stop_requested() && Clock::now() < deadline_ && !xcb_connection_has_error(connection_.raw());
}

void* ReadWait::replyOf(unsigned int sequence)
{
    connection_.flush();
    while (true) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Reads what has come on the connection, without waiting.
        if (xcb_poll_for_reply(connection_.raw(), sequence, &reply, &error)) {
            std::free(error);
            return reply;
        }
        if (!waitForInput()) {
            xcb_discard_reply(connection_.raw(), sequence);
            return nullptr;
        }
    }
}

X11Owned<xcb_generic_event_t> ReadWait::nextEvent()
{
    connection_.flush();
    // Checked before each event too: an owner may send events without end.
    while (goesOn()) {
        if (X11Owned<xcb_generic_event_t> event = connection_.pollForEvent())
            return event;
        if (!waitForInput())
            break;
    }
    return nullptr;
}

bool ReadWait::waitForInput() const
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0 || !goesOn())
        return false;
    pollfd descriptors[] = {{connection_.fileDescriptor(), POLLIN, 0}, {wakeUp_.number, POLLIN, 0}};
    poll(descriptors, 2, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
    return goesOn();
}

} // namespace Platform
