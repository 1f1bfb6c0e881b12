#pragma once

#include <string>

namespace TestSupport {

// The X server's keyboard layouts as a user with several sets them up
// (`setxkbmap -layout us,ru`), for the lifetime of the object; the layouts
// before come back at the end. A layout is an XKB group, numbered from 0,
// which the user switches between with a key. Throws std::runtime_error
// when setxkbmap fails.
class KeyboardLayouts {
public:
    explicit KeyboardLayouts(const std::string& layouts);
    ~KeyboardLayouts();
    KeyboardLayouts(const KeyboardLayouts&) = delete;
    KeyboardLayouts& operator=(const KeyboardLayouts&) = delete;

    // The layout that key presses are read in now.
    static int active();
    // Switches to `group` as the user's switching key does: the group is locked.
    static void activate(int group);

    // The modifiers locked now, as X modifier masks (LockMask is Caps Lock).
    static unsigned lockedModifiers();
    // The mask of the modifier that Num Lock locks.
    static unsigned numLockMask();
    // Locks exactly the modifiers of `mask`, as the user's Caps Lock and Num
    // Lock keys do.
    static void lockModifiers(unsigned mask);

private:
    std::string restore_; // the setxkbmap command line that brings the old layouts back
};

} // namespace TestSupport
