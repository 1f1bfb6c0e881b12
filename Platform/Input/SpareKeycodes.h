#pragma once

#include "Platform/Desktop/KeyboardMapping.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Platform {

class X11Connection;

// Key codes that the keyboard leaves without symbols, lent to symbols the
// keyboard lacks (an emoji, a letter of another script) so they can be typed.
//
// Every change of the key table makes each application fetch the table anew
// when it gets to that change among its events, and some read it late:
// LibreOffice, while busy with key presses it has not handled yet, takes
// presses that came after a change before the change itself, so it reads them
// with the old table and types the symbol the code had before, or nothing.
// So symbols are lent several at a time, in one change of the table, made
// only once the application has had `settleTime` to handle the last key
// pressed (on any code), after which applications get `readTime` to take the
// change in before the first press.
//
// Not thread-safe: the owner serialises every use.
class SpareKeycodes {
public:
    static constexpr std::chrono::milliseconds settleTime{500};
    static constexpr std::chrono::milliseconds readTime{50};

    explicit SpareKeycodes(const X11Connection& connection);
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    // Takes in the key table as it stands now: codes without symbols are
    // spare, and codes lent here stay lent only while they still carry their
    // symbol (a new keyboard layout replaces the whole table). Clears the
    // spare and lent codes in `mapping`, so that it finds only real keys.
    void adopt(KeyboardMapping& mapping);

    // How many key codes there are to lend.
    std::size_t count() const { return loans_.size(); }
    // The key code lent to `keysym`, which produces it with Shift or without;
    // none when it has none.
    std::optional<xcb_keycode_t> lentKeycode(xcb_keysym_t keysym) const;

    // Lends a key code to each of `keysyms` that has none, in one change of
    // the table and `readTime` before returning: codes not lent first, then
    // those least recently pressed, never one lent to a symbol of `keysyms`.
    // `keysyms` are different symbols, at most count() of them; any beyond
    // count() are left without a code. Throws SyntheticInputError when the
    // keyboard has no spare key code or the server refuses the change.
    void lend(std::span<const xcb_keysym_t> keysyms);
    // The key code lent to `keysym`, lent now when it has none (see lend()).
    xcb_keycode_t keycodeFor(xcb_keysym_t keysym);
    // Notes that `keycode` has just been pressed.
    void pressed(xcb_keycode_t keycode);

    bool anyLent() const;
    // Gives every lent code back its empty entry, once settled. Failures are
    // logged: the symbols then stay on unused key codes, which types nothing
    // wrong.
    void giveBackAll();

private:
    struct Loan {
        xcb_keycode_t keycode;
        xcb_keysym_t keysym = 0; // 0 while the code is not lent
        std::chrono::steady_clock::time_point lastPressed{};
    };
    // A loan and the symbol it is to carry (0 gives the code back).
    using Change = std::pair<Loan*, xcb_keysym_t>;

    // Waits until the last press is settled, then makes the changes, one
    // request for each run of consecutive key codes.
    void change(std::vector<Change> changes);

    const X11Connection& connection_;
    std::uint8_t keysymsPerKeycode_ = 0;
    std::vector<Loan> loans_;
    std::chrono::steady_clock::time_point lastPressed_{}; // of any key
};

} // namespace Platform
