#include "Platform/Desktop/KeyboardMapping.h"

#include <X11/keysym.h>

#include <algorithm>

namespace Platform {

std::span<const xcb_keysym_t> KeyboardMapping::keysymsOf(xcb_keycode_t keycode) const
{
    if (keycode < firstKeycode)
        return {};
    const std::size_t offset = static_cast<std::size_t>(keycode - firstKeycode) * keysymsPerKeycode;
    if (offset + keysymsPerKeycode > keysyms.size())
        return {};
    return std::span(keysyms).subspan(offset, keysymsPerKeycode);
}

std::optional<KeyboardMapping::Position> KeyboardMapping::find(xcb_keysym_t keysym, int group) const
{
    const int firstColumn = 2 * group;
    const int levels = std::min(2, keysymsPerKeycode - firstColumn);
    if (keysym == 0 || group < 0 || group > 1 || levels <= 0)
        return std::nullopt;
    const std::size_t keyCount = keysyms.size() / keysymsPerKeycode;
    for (int level = 0; level < levels; ++level) {
        const auto column = static_cast<std::size_t>(firstColumn + level);
        for (std::size_t key = 0; key < keyCount; ++key) {
            if (keysyms[key * keysymsPerKeycode + column] == keysym)
                return Position{static_cast<xcb_keycode_t>(firstKeycode + key), level};
        }
    }
    return std::nullopt;
}

int KeyboardMapping::latinGroup() const
{
    for (int group : {0, 1}) {
        bool allLetters = true;
        for (xcb_keysym_t letter = XK_a; letter <= XK_z && allLetters; ++letter)
            allLetters = find(letter, group).has_value();
        if (allLetters)
            return group;
    }
    return 0;
}

} // namespace Platform
