#pragma once

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/WindowWatch.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Platform {

// Who holds each selection, as the X server's notices of clients taking them
// tell (see WindowWatch::watchSelections()). Main thread only.
class SelectionHolders {
public:
    // A holder: its window (0 while nobody holds the selection), and the
    // time it took the selection as of, which tells it apart from a later
    // taking by the same window (0 where no notice has told).
    struct Holder {
        std::uint32_t owner = 0;
        std::uint32_t since = 0;
        bool operator==(const Holder&) const = default;
    };

    // Takes in a notice of a client taking a selection; tells which one, none
    // for a selection that no loan holds.
    std::optional<Selection> note(const WindowWatch::Event& taking);

    // Who holds `selection` now, as the server tells; none outside X.
    std::optional<Holder> holderOf(Selection selection) const;

    // Whether another client than this process took `selection` at the
    // server's time `moment` or after, as the notices taken in so far tell.
    bool takenByAnotherSince(Selection selection, std::uint32_t moment) const;

private:
    static std::size_t indexOf(Selection selection) { return selection == Selection::primary ? 1 : 0; }

    std::array<std::optional<WindowWatch::Event>, 2> last_;
    std::array<std::optional<std::uint32_t>, 2> lastByAnotherAt_;
};

} // namespace Platform
