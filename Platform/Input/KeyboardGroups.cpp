#include "Platform/Input/KeyboardGroups.h"

#include "Platform/Desktop/X11Connection.h"
#include "Platform/Input/SyntheticInputError.h"
#include "Platform/Log/Log.h"

// The header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace Platform {

KeyboardGroups::KeyboardGroups(const X11Connection& connection) : connection_(connection)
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

std::optional<int> KeyboardGroups::switchTo(int group)
{
    if (!available_)
        return std::nullopt;
    const std::optional<int> before = lockedGroup();
    if (!before || *before == group)
        return std::nullopt;
    if (!lock(group))
        throw SyntheticInputError("Cannot send key presses: the X server did not switch to keyboard layout " +
                                  std::to_string(group + 1));
    return before;
}

void KeyboardGroups::switchBack(int userGroup, int typingGroup)
{
    if (!available_ || lockedGroup() != typingGroup)
        return;
    if (!lock(userGroup))
        Logger("Platform", "Input")
            .error("The X server did not switch back to keyboard layout " + std::to_string(userGroup + 1));
}

std::optional<int> KeyboardGroups::lockedGroup() const
{
    auto state =
        connection_.reply(xcb_xkb_get_state_reply, xcb_xkb_get_state(connection_.raw(), XCB_XKB_ID_USE_CORE_KBD));
    if (!state)
        return std::nullopt;
    return state->lockedGroup;
}

bool KeyboardGroups::lock(int group) const
{
    // Sent on the connection that sends the key presses, so the server reads
    // every press after it in that group.
    return !connection_.check(xcb_xkb_latch_lock_state_checked(connection_.raw(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                               static_cast<std::uint8_t>(group), 0, 0, 0));
}

} // namespace Platform
