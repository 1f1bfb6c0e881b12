#include "Platform/Desktop/FrontmostApplication.h"

#include "Platform/Desktop/TerminalEmulators.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"

#include <cstring>
#include <string_view>

namespace Platform {

namespace {

X11Reply<xcb_get_property_reply_t> property(X11Connection& connection, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type)
{
    constexpr std::uint32_t maximumLength = 4096; // in 32-bit units; far more than a class name needs
    return connection.reply(xcb_get_property_reply,
                            xcb_get_property(connection.raw(), 0, window, name, type, 0, maximumLength));
}

// The bytes of a property of 8-bit items.
std::string_view textOf(const X11Reply<xcb_get_property_reply_t>& property)
{
    return {static_cast<const char*>(xcb_get_property_value(property.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(property.get()))};
}

std::optional<std::string> nonEmpty(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

// The desktop entry a window names as its application's: GTK and KDE
// programs say which.
std::optional<std::string> desktopEntryId(X11Connection& connection, xcb_window_t window)
{
    for (const char* name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        auto id = property(connection, window, connection.atom(name), XCB_GET_PROPERTY_TYPE_ANY);
        if (id && id->format == 8 && !textOf(id).empty())
            return std::string(textOf(id));
    }
    return std::nullopt;
}

// The window a property of `window` names, such as the root's `_NET_ACTIVE_WINDOW`.
std::optional<xcb_window_t> windowNamedBy(X11Connection& connection, xcb_window_t window, std::string_view name)
{
    auto named = property(connection, window, connection.atom(name), XCB_ATOM_WINDOW);
    if (!named || named->format != 32 || xcb_get_property_value_length(named.get()) < 4)
        return std::nullopt;
    xcb_window_t value = 0;
    std::memcpy(&value, xcb_get_property_value(named.get()), sizeof value);
    if (value == XCB_WINDOW_NONE)
        return std::nullopt;
    return value;
}

std::optional<xcb_window_t> activeWindowOf(X11Connection& connection)
{
    return windowNamedBy(connection, connection.root(), "_NET_ACTIVE_WINDOW");
}

// The deepest viewable window under the pointer, the root when the pointer is
// over no window; none when the server did not answer.
std::optional<xcb_window_t> windowUnderPointer(const X11Connection& connection)
{
    xcb_window_t window = connection.root();
    for (;;) {
        const auto pointer = connection.reply(xcb_query_pointer_reply, xcb_query_pointer(connection.raw(), window));
        if (!pointer) {
            // The window closed between two queries, and the pointer is over
            // another one now.
            if (window != connection.root() && pointer.error()->code == XCB_WINDOW) {
                window = connection.root();
                continue;
            }
            return std::nullopt;
        }
        if (pointer->child == XCB_WINDOW_NONE)
            return window;
        window = pointer->child;
    }
}

} // namespace

std::optional<FrontmostApplication> frontmostApplication()
{
    X11Connection* connection = nullptr;
    try {
        connection = &X11Connection::shared();
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }

    const std::optional<xcb_window_t> active = activeWindowOf(*connection);
    if (!active)
        return std::nullopt;
    const xcb_window_t window = *active;

    // A window manager may leave a closed window's id behind; its class then
    // comes back as BadWindow, and there is no active window.
    auto wmClass = property(*connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!wmClass)
        return std::nullopt;
    FrontmostApplication application;
    if (wmClass->format != 8)
        return application;
    // Two NUL-terminated strings: the instance name, then the class name.
    const std::string_view value = textOf(wmClass);
    std::size_t split = value.find('\0');
    std::string_view instance = value.substr(0, split);
    std::string_view className = split == std::string_view::npos ? std::string_view() : value.substr(split + 1);
    className = className.substr(0, className.find('\0'));
    application.identifier = nonEmpty(instance);
    application.displayName = nonEmpty(className);

    const WindowApplicationNames names{std::string(instance), std::string(className),
                                       desktopEntryId(*connection, window)};
    application.isTerminalEmulator = isTerminalEmulator(names);
    application.pastesWithShiftInsert = pastesWithShiftInsert(names);
    return application;
}

std::optional<std::uint32_t> activeWindow()
{
    try {
        return activeWindowOf(X11Connection::shared());
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }
}

std::optional<std::uint32_t> focusWindowOf(const X11Connection& connection)
{
    const auto focus = connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection.raw()));
    if (!focus)
        return std::nullopt;
    if (focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != connection.root())
        return focus->focus;
    const std::optional<xcb_window_t> underPointer = windowUnderPointer(connection);
    if (underPointer == connection.root())
        return XCB_WINDOW_NONE;
    return underPointer;
}

std::optional<std::uint32_t> focusWindow()
{
    try {
        const std::optional<std::uint32_t> window = focusWindowOf(X11Connection::shared());
        if (window == XCB_WINDOW_NONE)
            return std::nullopt;
        return window;
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }
}

std::optional<std::uint32_t> topLevelWindowOf(const X11Connection& connection, std::uint32_t window)
{
    for (;;) {
        const auto tree = connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), window));
        if (!tree)
            return std::nullopt;
        if (window == tree->root || tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

std::optional<std::uint32_t> applicationWindowOf(std::uint32_t window)
{
    try {
        return topLevelWindowOf(X11Connection::shared(), window);
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }
}

bool sameApplicationWindow(std::uint32_t window, std::uint32_t other)
{
    if (window == other)
        return true;
    X11Connection* connection = nullptr;
    try {
        connection = &X11Connection::shared();
    } catch (const X11Unavailable&) {
        return true;
    }
    const std::optional<std::uint32_t> topLevel = topLevelWindowOf(*connection, window);
    return topLevel && topLevel == topLevelWindowOf(*connection, other);
}

bool isApplicationWindow(std::uint32_t window)
{
    X11Connection* connection = nullptr;
    try {
        connection = &X11Connection::shared();
    } catch (const X11Unavailable&) {
        return true;
    }
    if (window == connection->root())
        return false;
    const std::optional<xcb_window_t> check =
        windowNamedBy(*connection, connection->root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return true;
    const std::optional<pid_t> windowManager = windowProcess(*check);
    return !windowManager || windowProcess(window) != windowManager;
}

} // namespace Platform
