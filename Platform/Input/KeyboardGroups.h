#pragma once

#include <xcb/xcb.h>

#include <optional>

namespace Platform {

class X11Connection;

// The keyboard layouts of the X server's keyboard extension (XKB groups,
// numbered from 0), between which a user with several switches by a key.
// The active group decides what every key press means, synthetic ones too:
// the key that gives "v" in an English group gives "м" in a Russian one.
//
// Not thread-safe: the owner serialises every use.
class KeyboardGroups {
public:
    // Readies the connection for XKB requests. Without the extension, every
    // key press is read in the first group, and the operations do nothing.
    explicit KeyboardGroups(const X11Connection& connection);

    // Makes key presses read in `group`. Returns the group that was locked
    // before when it was another one, for switchBack(); none when nothing
    // changed. Throws SyntheticInputError when the server refuses.
    std::optional<int> switchTo(int group);
    // Locks `userGroup` again, unless the user has switched groups since
    // switchTo(`typingGroup`): their choice stands. Failures are logged.
    void switchBack(int userGroup, int typingGroup);

private:
    // The locked group now, none when the server does not say.
    std::optional<int> lockedGroup() const;
    // Whether the server carried the lock out.
    bool lock(int group) const;

    const X11Connection& connection_;
    bool available_ = false;
};

} // namespace Platform
