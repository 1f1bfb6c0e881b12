#include "Platform/Input/KeyboardLocks.h"

#include "Platform/Desktop/X11Connection.h"
#include "Platform/Input/SyntheticInputError.h"
#include "Platform/Log/Log.h"

// The header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace Platform {

KeyboardLocks::KeyboardLocks(const X11Connection& connection) : connection_(connection)
{
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_.raw(), &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    // The server takes no other XKB request from a client before this one.
    auto use =
        connection_.reply(xcb_xkb_use_extension_reply,
                          xcb_xkb_use_extension(connection_.raw(), XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION));
    available_ = use && use->supported;
}

std::optional<KeyboardLocks::Switch> KeyboardLocks::switchTo(int group, std::uint8_t keptModifiers)
{
    if (!available_)
        return std::nullopt;
    const std::optional<State> user = current();
    if (!user)
        return std::nullopt;
    const State typing{group, static_cast<std::uint8_t>(user->modifiers & keptModifiers)};
    if (typing == *user)
        return std::nullopt;
    if (!lock(user->modifiers, typing.modifiers, group))
        throw SyntheticInputError("Cannot send key presses: the X server did not switch to keyboard layout " +
                                  std::to_string(group + 1) + " without its locked modifiers");
    return Switch{*user, typing};
}

void KeyboardLocks::switchBack(const Switch& change)
{
    if (!available_)
        return;
    const std::optional<State> now = current();
    if (!now)
        return;
    // Only what the typing changed and the user has not changed since.
    const auto modifiers = static_cast<std::uint8_t>((change.user.modifiers ^ change.typing.modifiers) &
                                                     ~(now->modifiers ^ change.typing.modifiers));
    const bool group = change.user.group != change.typing.group && now->group == change.typing.group;
    if (modifiers == 0 && !group)
        return;
    if (!lock(modifiers, change.user.modifiers, group ? std::optional(change.user.group) : std::nullopt))
        Logger("Platform", "Input")
            .error("The X server did not give back keyboard layout " + std::to_string(change.user.group + 1) +
                   " and the locked modifiers");
}

std::optional<KeyboardLocks::State> KeyboardLocks::current() const
{
    auto state =
        connection_.reply(xcb_xkb_get_state_reply, xcb_xkb_get_state(connection_.raw(), XCB_XKB_ID_USE_CORE_KBD));
    if (!state)
        return std::nullopt;
    return State{state->lockedGroup, state->lockedMods};
}

bool KeyboardLocks::lock(std::uint8_t affectedModifiers, std::uint8_t modifiers, std::optional<int> group) const
{
    // Sent on the connection that sends the key presses, so the server reads
    // every press after it with these locks.
    return !connection_.check(xcb_xkb_latch_lock_state_checked(
        connection_.raw(), XCB_XKB_ID_USE_CORE_KBD, affectedModifiers, modifiers & affectedModifiers, group.has_value(),
        static_cast<std::uint8_t>(group.value_or(0)), 0, 0, 0));
}

} // namespace Platform
