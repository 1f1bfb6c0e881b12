#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace Platform {

class X11Connection;

// The keyboard's locks in the X server's keyboard extension (XKB): the layout
// (XKB group, numbered from 0), between which a user with several switches by
// a key, and the locked modifiers (Caps Lock, Num Lock, a Shift Lock). Both
// decide what every key press means, synthetic ones too: the key that gives
// "v" in an English group gives "м" in a Russian one, and with Caps Lock the
// key that gives "a" gives "A", under de the "ß" key "ẞ", and a symbol put on
// a spare key code its capital.
//
// Not thread-safe: the owner serialises every use.
class KeyboardLocks {
public:
    struct State {
        int group = 0;
        std::uint8_t modifiers = 0; // X modifier masks
        bool operator==(const State&) const = default;
    };
    // What switchTo() changed, for switchBack().
    struct Switch {
        State user;
        State typing;
    };

    // Readies the connection for XKB requests. Without the extension, every
    // key press is read in the first group, and the operations do nothing.
    explicit KeyboardLocks(const X11Connection& connection);

    // Makes key presses read in `group`, with only those of the locked
    // modifiers that are in `keptModifiers` still locked. Returns what
    // changed; none when nothing did. Throws SyntheticInputError when the
    // server refuses.
    std::optional<Switch> switchTo(int group, std::uint8_t keptModifiers);
    // Locks the user's group and modifiers again, except where the user has
    // changed one since switchTo(): their choice stands. Failures are logged.
    void switchBack(const Switch& change);

private:
    // The locks now, none when the server does not say.
    std::optional<State> current() const;
    // Whether the server carried the change out: the modifiers of
    // `affectedModifiers` locked as in `modifiers`, and `group` locked if any.
    bool lock(std::uint8_t affectedModifiers, std::uint8_t modifiers, std::optional<int> group) const;

    const X11Connection& connection_;
    bool available_ = false;
};

} // namespace Platform
