#include "Support/KeyboardLayouts.h"

#include "Support/Shell.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

namespace {

// A connection of its own, through Xlib's XKB functions: what the tests
// check does not go through the code they test.
std::unique_ptr<Display, int (*)(Display*)> openDisplay()
{
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    return display;
}

XkbStateRec keyboardState()
{
    const auto display = openDisplay();
    XkbStateRec state;
    if (XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success)
        throw std::runtime_error("the X server did not give the keyboard's state");
    return state;
}

} // namespace

KeyboardLayouts::KeyboardLayouts(const std::string& layouts)
{
    // "rules:      evdev", "layout:     us", ...
    std::istringstream query(runShellCommand("setxkbmap -query"));
    restore_ = "setxkbmap -option ''";
    for (std::string field, value; query >> field >> value;) {
        field.pop_back();
        restore_ += " -" + (field == "options" ? std::string("option") : field) + " " + shellQuoted(value);
    }
    runShellCommand("setxkbmap -layout " + shellQuoted(layouts));
}

KeyboardLayouts::~KeyboardLayouts()
{
    try {
        activate(0);
        runShellCommand(restore_);
    } catch (const std::exception&) {
        // The next test sets up its own layouts.
    }
}

int KeyboardLayouts::active()
{
    return keyboardState().group;
}

void KeyboardLayouts::activate(int group)
{
    const auto display = openDisplay();
    if (!XkbLockGroup(display.get(), XkbUseCoreKbd, static_cast<unsigned>(group)))
        throw std::runtime_error("cannot switch the keyboard layout");
    XSync(display.get(), False);
    if (active() != group)
        throw std::runtime_error("the keyboard layout did not switch to " + std::to_string(group));
}

unsigned KeyboardLayouts::lockedModifiers()
{
    return keyboardState().locked_mods;
}

unsigned KeyboardLayouts::numLockMask()
{
    const auto display = openDisplay();
    return XkbKeysymToModifiers(display.get(), XK_Num_Lock);
}

void KeyboardLayouts::lockModifiers(unsigned mask)
{
    const auto display = openDisplay();
    if (!XkbLockModifiers(display.get(), XkbUseCoreKbd, 0xff, mask))
        throw std::runtime_error("cannot lock the keyboard's modifiers");
    XSync(display.get(), False);
    if (lockedModifiers() != mask)
        throw std::runtime_error("the keyboard's locked modifiers did not change");
}

} // namespace TestSupport
