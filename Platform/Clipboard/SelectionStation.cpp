#include "Platform/Clipboard/SelectionStation.h"

#include <mutex>
#include <string>
#include <vector>

namespace Platform {

namespace {

// The stations no read uses now.
struct FreeStations {
    std::mutex mutex;
    // Room for every station ever made, so that giving one back, in a
    // destructor, never allocates.
    std::vector<std::unique_ptr<SelectionStation>> stations;
    std::size_t made = 0;
};

FreeStations& freeStations()
{
    // Never destroyed, so that a read ending on another thread as the program
    // exits still has somewhere to put its station back.
    static FreeStations* const stations = new FreeStations;
    return *stations;
}

} // namespace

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

SelectionStationLease::SelectionStationLease()
{
    FreeStations& free = freeStations();
    {
        std::lock_guard lock(free.mutex);
        if (!free.stations.empty()) {
            station_ = std::move(free.stations.back());
            free.stations.pop_back();
            return;
        }
        free.stations.reserve(++free.made);
    }
    station_ = std::make_unique<SelectionStation>();
}

SelectionStationLease::~SelectionStationLease()
{
    if (xcb_connection_has_error(station_->connection().raw()))
        return;
    FreeStations& free = freeStations();
    std::lock_guard lock(free.mutex);
    free.stations.push_back(std::move(station_));
}

} // namespace Platform
