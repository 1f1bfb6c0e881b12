#include "Platform/Clipboard/SelectionHolders.h"

#include "Platform/Clipboard/QtSelectionEvents.h"
#include "Platform/Desktop/X11Connection.h"

namespace Platform {

std::optional<Selection> SelectionHolders::note(const WindowWatch::Event& taking)
{
    std::optional<Selection> selection;
    if (taking.selection == XCB_ATOM_PRIMARY) {
        selection = Selection::primary;
    } else {
        try {
            if (taking.selection == X11Connection::shared().atom("CLIPBOARD"))
                selection = Selection::clipboard;
        } catch (const X11Unavailable&) {
        }
    }
    if (!selection)
        return std::nullopt;
    last_[indexOf(*selection)] = taking;
    if (taking.window != XCB_WINDOW_NONE && !isQtsWindow(taking.window))
        lastByAnotherAt_[indexOf(*selection)] = taking.time;
    return selection;
}

std::optional<SelectionHolders::Holder> SelectionHolders::holderOf(Selection selection) const
{
    const std::optional<std::uint32_t> owner = selectionOwner(selection);
    if (!owner)
        return std::nullopt;
    // The owner's taking is told by the last notice when that notice is its.
    const std::optional<WindowWatch::Event>& taking = last_[indexOf(selection)];
    return Holder{*owner, taking && taking->window == *owner ? taking->ownerTime : 0};
}

bool SelectionHolders::takenByAnotherSince(Selection selection, std::uint32_t moment) const
{
    const std::optional<std::uint32_t>& takenAt = lastByAnotherAt_[indexOf(selection)];
    // Compared as the server does, across the wrap of its clock.
    return takenAt && static_cast<std::int32_t>(*takenAt - moment) >= 0;
}

} // namespace Platform
