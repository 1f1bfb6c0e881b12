#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

namespace QEL {

// The window an utterance or a voice command was said into: its text and its
// keys go there, or to another window inside its application window, and
// nowhere once keys no longer reach it when their turn comes. None where it
// could not be told: then they go wherever keys go.
struct SaidInto {
    std::optional<std::uint32_t> window;
    // Stopped once something said into another window waits behind it. A wait
    // for its turn then ends as soon as keys do not reach its window, so that
    // a window the user has turned from holds up no dictation elsewhere, while
    // one the user has only glanced away from and come back to loses nothing.
    std::stop_token othersWaiting;
};

} // namespace QEL
