#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/X11Connection.h"

#include "Support/DesktopTest.h"
#include "Support/TestEnvironment.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

TEST(FrontmostApplication, NoneWithoutADisplay)
{
    const TestSupport::ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    EXPECT_EQ(Platform::frontmostApplication(), std::nullopt);
}

namespace {

std::optional<std::string> frontmostName()
{
    const auto application = Platform::frontmostApplication();
    return application ? application->displayName : std::nullopt;
}

} // namespace

using FrontmostApplicationOnDesktop = TestSupport::DesktopTest;

TEST_F(FrontmostApplicationOnDesktop, FollowsTheActiveWindow)
{
    std::optional<TestSupport::TestWindow> editor(std::in_place, "qel-editor", "QelEditor");
    std::optional<TestSupport::TestWindow> mail(std::in_place, "qel-mail", "QelMail");
    for (const auto* window : {&*editor, &*mail, &*editor}) {
        window->activate();
        const std::string expected = window == &*editor ? "QelEditor" : "QelMail";
        EXPECT_TRUE(TestSupport::waitUntil([&] { return frontmostName() == expected; }))
            << "expected " << expected << ", found " << frontmostName().value_or("none");
    }
    EXPECT_EQ(Platform::frontmostApplication()->identifier, "qel-editor");

    // The window manager may still name a closed window as the active one for
    // a moment; that is no application, and no failure.
    editor.reset();
    mail.reset();
    const auto afterwards = frontmostName();
    EXPECT_NE(afterwards, "QelEditor");
    EXPECT_NE(afterwards, "QelMail");
}

TEST_F(FrontmostApplicationOnDesktop, SaysWhetherItIsATerminalEmulator)
{
    TestSupport::TemporaryFolder data;
    const TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().string());
    TestSupport::writeFile(data / "applications/org.example.Console.desktop",
                           "[Desktop Entry]\nName=Console\nCategories=System;TerminalEmulator;\n");

    const TestSupport::TestWindow xterm("xterm", "XTerm");
    const TestSupport::TestWindow console("console", "Console");
    // GTK programs name their desktop entry on their windows.
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const std::string id = "org.example.Console";
    xcb_change_property(connection.raw(), XCB_PROP_MODE_REPLACE, console.id(), connection.atom("_GTK_APPLICATION_ID"),
                        connection.atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(id.size()), id.data());
    const TestSupport::TestWindow editor("qel-editor", "QelEditor");

    const struct {
        const TestSupport::TestWindow& window;
        const char* name;
        bool terminal;
        bool shiftInsert;
    } cases[] = {{xterm, "XTerm", true, true}, {console, "Console", true, false}, {editor, "QelEditor", false, false}};
    for (const auto& c : cases) {
        c.window.activate();
        std::optional<Platform::FrontmostApplication> frontmost;
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            frontmost = Platform::frontmostApplication();
            return frontmost && frontmost->displayName == c.name;
        })) << c.name;
        EXPECT_EQ(frontmost->isTerminalEmulator, c.terminal) << c.name;
        EXPECT_EQ(frontmost->pastesWithShiftInsert, c.shiftInsert) << c.name;
    }
}

namespace {

// A point given relative to a window.
struct Point {
    xcb_window_t window;
    std::int16_t x;
    std::int16_t y;
};

void movePointer(const Point& to)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    xcb_warp_pointer(connection.raw(), XCB_NONE, to.window, 0, 0, 0, 0, to.x, to.y);
}

// A mapped child window of `parent`, such as an input field of an application.
xcb_window_t childWindow(xcb_window_t parent, std::int16_t x, std::int16_t y)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const xcb_window_t child = xcb_generate_id(connection.raw());
    xcb_create_window(connection.raw(), XCB_COPY_FROM_PARENT, child, parent, x, y, 100, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, connection.screen().root_visual, 0, nullptr);
    xcb_map_window(connection.raw(), child);
    connection.sync();
    return child;
}

xcb_window_t parentOf(xcb_window_t window)
{
    const Platform::X11Connection& connection = Platform::X11Connection::shared();
    const auto tree = connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), window));
    if (!tree)
        return XCB_WINDOW_NONE;
    return tree->parent;
}

std::optional<xcb_window_t> windowManagerCheckWindow()
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const auto check = connection.reply(
        xcb_get_property_reply, xcb_get_property(connection.raw(), 0, connection.root(),
                                                 connection.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1));
    if (!check || xcb_get_property_value_length(check.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
}

} // namespace

using FocusOnDesktop = TestSupport::DesktopTest;

TEST_F(FocusOnDesktop, AKeyReachesTheFocusOrWhileTheFocusIsTheRootsTheWindowUnderThePointer)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const xcb_window_t root = connection.root();
    const TestSupport::TestWindow editor("qel-editor", "QelEditor");
    const xcb_window_t field = childWindow(editor.id(), 20, 20);
    // Only a window the window manager has shown can take the focus.
    editor.activate();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == editor.id(); }));
    const Point overField{field, 5, 5};
    const Point besideField{editor.id(), 200, 150};
    // Far from the window, which the window manager places near the top left,
    // and from the tray at the top right.
    const Point overNoWindow{root, static_cast<std::int16_t>(connection.screen().width_in_pixels - 1),
                             static_cast<std::int16_t>(connection.screen().height_in_pixels - 1)};

    const struct {
        const char* name;
        xcb_window_t focus;
        Point pointer;
        std::optional<std::uint32_t> reached;
    } cases[] = {
        {"focus on the window, pointer elsewhere", editor.id(), overNoWindow, editor.id()},
        {"PointerRoot, pointer over the child", XCB_INPUT_FOCUS_POINTER_ROOT, overField, field},
        {"PointerRoot, pointer over the window", XCB_INPUT_FOCUS_POINTER_ROOT, besideField, editor.id()},
        {"focus on the root, pointer over the window", root, besideField, editor.id()},
        {"PointerRoot, pointer over no window", XCB_INPUT_FOCUS_POINTER_ROOT, overNoWindow, std::nullopt},
        {"focus on the root, pointer over no window", root, overNoWindow, std::nullopt},
        {"no focus", XCB_WINDOW_NONE, overField, std::nullopt},
    };
    for (const auto& c : cases) {
        const TestSupport::DisplayHeld held;
        xcb_set_input_focus(connection.raw(), XCB_INPUT_FOCUS_POINTER_ROOT, c.focus, XCB_CURRENT_TIME);
        movePointer(c.pointer);
        EXPECT_EQ(Platform::focusWindow(), c.reached) << c.name;
    }

    editor.activate();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == editor.id(); }));
}

TEST_F(FocusOnDesktop, TheWindowManagersOwnWindowsAndTheRootAreNoApplicationWindows)
{
    const TestSupport::TestWindow editor("qel-editor", "QelEditor");
    const std::optional<xcb_window_t> check = windowManagerCheckWindow();
    ASSERT_TRUE(check);
    // The window manager puts each application window into a frame of its own.
    xcb_window_t frame = XCB_WINDOW_NONE;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        frame = parentOf(editor.id());
        return frame != XCB_WINDOW_NONE && frame != Platform::X11Connection::shared().root();
    }));

    const struct {
        const char* name;
        xcb_window_t window;
        bool isApplication;
    } cases[] = {
        {"application window", editor.id(), true},
        {"window manager's check window", *check, false},
        {"window manager's frame", frame, false},
        {"root", Platform::X11Connection::shared().root(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::isApplicationWindow(c.window), c.isApplication) << c.name;
}
