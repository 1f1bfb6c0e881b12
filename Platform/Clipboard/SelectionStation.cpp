#include "Platform/Clipboard/SelectionStation.h"

#include <string>

namespace Platform {

SelectionStation::SelectionStation()
    : window_(xcb_generate_id(connection_.raw())), clipboard_(connection_.atom("CLIPBOARD")),
      targets_(connection_.atom("TARGETS")), incr_(connection_.atom("INCR"))
{
    // An owner hands a large form over in pieces, each put on the property
    // once the one before is deleted: the window hears of each.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_.raw(), 0, window_, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    for (std::size_t i = 0; i < propertyCount; ++i)
        properties_[i] = connection_.atom("_QEL_SELECTION_READ_" + std::to_string(i));
    connection_.flush();
}

xcb_atom_t SelectionStation::nextProperty()
{
    return properties_[reads_++ % propertyCount];
}

ObjectPool<SelectionStation>::Lease takeSelectionStation()
{
    // Never destroyed, so that a read ending on another thread as the program
    // exits still has somewhere to put its station back.
    static auto* const stations = new ObjectPool<SelectionStation>([] { return std::make_unique<SelectionStation>(); });
    for (;;) {
        ObjectPool<SelectionStation>::Lease station = stations->take();
        if (!xcb_connection_has_error(station->connection().raw()))
            return station;
        station.discard();
    }
}

} // namespace Platform
