#include "Platform/Desktop/WindowProcess.h"

#include "Platform/Desktop/X11Connection.h"

#include <xcb/res.h>

namespace Platform {

std::optional<pid_t> windowProcess(std::uint32_t window)
{
    X11Connection* connection = nullptr;
    try {
        connection = &X11Connection::shared();
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(connection->raw(), &xcb_res_id);
    if (!resources || !resources->present)
        return std::nullopt;

    const xcb_res_client_id_spec_t owner{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const auto ids =
        connection->reply(xcb_res_query_client_ids_reply, xcb_res_query_client_ids(connection->raw(), 1, &owner));
    if (!ids)
        return std::nullopt;
    for (auto id = xcb_res_query_client_ids_ids_iterator(ids.get()); id.rem > 0; xcb_res_client_id_value_next(&id))
        if ((id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && id.data->length >= sizeof(std::uint32_t))
            return static_cast<pid_t>(*xcb_res_client_id_value_value(id.data));
    return std::nullopt;
}

} // namespace Platform
