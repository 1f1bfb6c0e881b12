#pragma once

#include "Platform/Desktop/X11Connection.h"

#include <chrono>
#include <stop_token>

namespace Platform {

// Waits for what the X server sends on one connection, for a read that must
// end by its deadline, or at once when it is stopped: no wait goes past
// either, whatever the other side does, the server itself included (it may be
// kept from running, as on a loaded machine).
class ReadWait {
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::system_error when it cannot make its wake-up descriptor.
    ReadWait(X11Connection& connection, Clock::time_point deadline, std::stop_token stop);

    // Whether the read may go on: its deadline has not passed, it has not been
    // stopped, and its connection works.
    bool goesOn() const;

    // The reply to the request of that sequence number (its cookie's), the
    // requests queued sent first: none when the server sent an error instead,
    // or the read must end first, when the reply is dropped as it comes.
    template <class Reply>
    X11Owned<Reply> reply(unsigned int sequence)
    {
        return X11Owned<Reply>(static_cast<Reply*>(replyOf(sequence)));
    }

    // The next event, the requests queued sent first: none once the read must
    // end. Errors of requests sent unchecked are dropped.
    X11Owned<xcb_generic_event_t> nextEvent();

private:
    void* replyOf(unsigned int sequence);
    // Waits until more has come on the connection; false when the read must
    // end instead.
    bool waitForInput() const;

    // A descriptor closed as it goes.
    struct Descriptor {
        explicit Descriptor(int number) : number(number) {}
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        const int number;
    };

    // Makes the descriptor readable, which ends a wait.
    struct WakeUp {
        int descriptor;
        void operator()() const;
    };

    X11Connection& connection_;
    const Clock::time_point deadline_;
    const std::stop_token stop_;
    // Declared before the callback that writes to it, so that it is closed
    // only once the callback can no longer run.
    const Descriptor wakeUp_;
    const std::stop_callback<WakeUp> whenStopped_;
};

} // namespace Platform
