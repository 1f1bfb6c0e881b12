#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Platform {

// The X server's table from key codes to key symbols, as read at one moment.
// Each key lists the plain and the shifted level of the first layout, then
// those of the second, then further levels and layouts.
struct KeyboardMapping {
    // Where a symbol sits: its key, and the level that produces it (0 plain,
    // 1 with Shift).
    struct Position {
        xcb_keycode_t keycode;
        int level;
        bool operator==(const Position&) const = default;
    };

    xcb_keycode_t firstKeycode = 0;
    std::uint8_t keysymsPerKeycode = 0;
    // keysymsPerKeycode symbols for each key from firstKeycode on; 0 is no symbol.
    std::vector<xcb_keysym_t> keysyms;

    // The symbols of one key, empty for a key outside the table.
    std::span<const xcb_keysym_t> keysymsOf(xcb_keycode_t keycode) const;

    // The key that produces `keysym` at the lowest level in `group`: 0 or 1,
    // the layouts (XKB groups) whose first two levels the table holds, one
    // after the other. A key of one group shows it for both.
    std::optional<Position> find(xcb_keysym_t keysym, int group = 0) const;

    // The first of those two groups that has every Latin letter from a to z,
    // else 0: typing in it needs the fewest borrowed key codes, since most
    // dictated text and every shortcut is written in those letters.
    int latinGroup() const;
};

} // namespace Platform
