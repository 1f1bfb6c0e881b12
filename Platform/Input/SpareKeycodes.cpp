#include "Platform/Input/SpareKeycodes.h"

#include "Platform/Desktop/X11Connection.h"
#include "Platform/Input/SyntheticInputError.h"
#include "Platform/Log/Log.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace Platform {

namespace {

bool isEmpty(std::span<const xcb_keysym_t> symbols)
{
    return std::all_of(symbols.begin(), symbols.end(), [](xcb_keysym_t symbol) { return symbol == 0; });
}

// Whether lending `keysym` is all that `symbols` show. The server reports a
// lent symbol on the levels of the second group as well.
bool carriesOnly(std::span<const xcb_keysym_t> symbols, xcb_keysym_t keysym)
{
    return !symbols.empty() && symbols.front() == keysym &&
           std::all_of(symbols.begin(), symbols.end(), [&](xcb_keysym_t s) { return s == keysym || s == 0; });
}

[[noreturn]] void throwNoSpareKeycode(xcb_keysym_t keysym)
{
    char name[16];
    std::snprintf(name, sizeof name, "0x%x", keysym);
    throw SyntheticInputError(std::string("Cannot type the key symbol ") + name +
                              ": it is not on the keyboard, and the keyboard has no spare key code to put it on");
}

} // namespace

SpareKeycodes::SpareKeycodes(const X11Connection& connection) : connection_(connection) {}

void SpareKeycodes::adopt(KeyboardMapping& mapping)
{
    keysymsPerKeycode_ = mapping.keysymsPerKeycode;
    std::vector<Loan> pool;
    const std::size_t keyCount = keysymsPerKeycode_ ? mapping.keysyms.size() / keysymsPerKeycode_ : 0;
    for (std::size_t key = 0; key < keyCount; ++key) {
        const auto keycode = static_cast<xcb_keycode_t>(mapping.firstKeycode + key);
        const std::span<xcb_keysym_t> symbols =
            std::span(mapping.keysyms).subspan(key * keysymsPerKeycode_, keysymsPerKeycode_);
        const auto known =
            std::find_if(loans_.begin(), loans_.end(), [&](const Loan& loan) { return loan.keycode == keycode; });
        if (known != loans_.end() && known->keysym != 0 && carriesOnly(symbols, known->keysym))
            pool.push_back(*known);
        else if (isEmpty(symbols))
            pool.push_back(
                {keycode, 0, known != loans_.end() ? known->lastPressed : std::chrono::steady_clock::time_point{}});
        else
            continue;
        std::fill(symbols.begin(), symbols.end(), 0);
    }
    loans_ = std::move(pool);
}

std::optional<xcb_keycode_t> SpareKeycodes::lentKeycode(xcb_keysym_t keysym) const
{
    const auto lent =
        std::find_if(loans_.begin(), loans_.end(), [&](const Loan& loan) { return loan.keysym == keysym; });
    if (lent == loans_.end())
        return std::nullopt;
    return lent->keycode;
}

void SpareKeycodes::lend(std::span<const xcb_keysym_t> keysyms)
{
    std::vector<xcb_keysym_t> missing;
    for (xcb_keysym_t keysym : keysyms)
        if (!lentKeycode(keysym))
            missing.push_back(keysym);
    if (missing.empty())
        return;
    if (loans_.empty())
        throwNoSpareKeycode(missing.front());
    // Codes not lent first, and of those or else of the lent ones the least
    // recently pressed; a code lent to a symbol asked for keeps it.
    std::vector<Loan*> free;
    for (Loan& loan : loans_)
        if (std::find(keysyms.begin(), keysyms.end(), loan.keysym) == keysyms.end())
            free.push_back(&loan);
    std::sort(free.begin(), free.end(), [](const Loan* a, const Loan* b) {
        return std::pair(a->keysym != 0, a->lastPressed) < std::pair(b->keysym != 0, b->lastPressed);
    });
    std::vector<Change> changes;
    for (std::size_t i = 0; i < std::min(free.size(), missing.size()); ++i)
        changes.emplace_back(free[i], missing[i]);
    change(std::move(changes));
    // Once for the whole change, so that every press of the symbols lent is
    // read with the new table.
    std::this_thread::sleep_for(readTime);
}

xcb_keycode_t SpareKeycodes::keycodeFor(xcb_keysym_t keysym)
{
    lend(std::span(&keysym, 1));
    return lentKeycode(keysym).value();
}

void SpareKeycodes::pressed(xcb_keycode_t keycode)
{
    lastPressed_ = std::chrono::steady_clock::now();
    for (Loan& loan : loans_) {
        if (loan.keycode == keycode)
            loan.lastPressed = std::chrono::steady_clock::now();
    }
}

bool SpareKeycodes::anyLent() const
{
    return std::any_of(loans_.begin(), loans_.end(), [](const Loan& loan) { return loan.keysym != 0; });
}

void SpareKeycodes::giveBackAll()
{
    std::vector<Change> changes;
    for (Loan& loan : loans_)
        if (loan.keysym != 0)
            changes.emplace_back(&loan, 0);
    try {
        change(std::move(changes));
    } catch (const SyntheticInputError& error) {
        Logger("Platform", "Input").error(error.what());
    }
    for (Loan& loan : loans_)
        loan.keysym = 0;
}

void SpareKeycodes::change(std::vector<Change> changes)
{
    if (changes.empty())
        return;
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.first->keycode < b.first->keycode; });
    std::this_thread::sleep_until(lastPressed_ + settleTime);
    for (auto run = changes.begin(); run != changes.end();) {
        auto end = std::next(run);
        while (end != changes.end() && end->first->keycode == std::prev(end)->first->keycode + 1)
            ++end;
        // The symbol on the plain and the shifted level, so that Shift held
        // or not makes no difference.
        std::vector<xcb_keysym_t> symbols;
        for (auto c = run; c != end; ++c) {
            const std::size_t first = symbols.size();
            symbols.resize(first + keysymsPerKeycode_, 0);
            std::fill_n(symbols.begin() + first, std::min<std::size_t>(2, keysymsPerKeycode_), c->second);
        }
        const auto count = static_cast<std::uint8_t>(end - run);
        const auto error = connection_.check(xcb_change_keyboard_mapping_checked(
            connection_.raw(), count, run->first->keycode, keysymsPerKeycode_, symbols.data()));
        if (error)
            throw SyntheticInputError("The X server refused to change key codes from " +
                                      std::to_string(run->first->keycode) + ": " + error->description());
        for (; run != end; ++run)
            run->first->keysym = run->second;
    }
}

} // namespace Platform
