#include "Platform/Desktop/WindowWatch.h"

#include "Support/DesktopTest.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

using Platform::WindowWatch;
using WindowWatchOnDesktop = TestSupport::DesktopTest;

namespace {

// Names the window manager protocols that `window` follows.
void followProtocols(xcb_window_t window, std::initializer_list<const char*> names)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    std::vector<xcb_atom_t> atoms;
    for (const char* name : names)
        atoms.push_back(connection.atom(name));
    xcb_change_property(connection.raw(), XCB_PROP_MODE_REPLACE, window, connection.atom("WM_PROTOCOLS"), XCB_ATOM_ATOM,
                        32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
    connection.sync();
}

xcb_window_t childOf(xcb_window_t parent)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const xcb_window_t child = xcb_generate_id(connection.raw());
    xcb_create_window(connection.raw(), XCB_COPY_FROM_PARENT, child, parent, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    connection.sync();
    return child;
}

} // namespace

TEST_F(WindowWatchOnDesktop, FindsTheWindowThatAnswersPingsAndTellsWhenAWindowGoes)
{
    WindowWatch watch;
    auto window = std::make_unique<TestSupport::TestWindow>("qel-watched", "QelWatched");
    const xcb_window_t child = childOf(window->id());
    EXPECT_EQ(watch.pingableWindow(child), std::nullopt) << "it names no protocols";
    followProtocols(window->id(), {"WM_DELETE_WINDOW", "_NET_WM_PING"});
    EXPECT_EQ(watch.pingableWindow(child), window->id());
    EXPECT_EQ(watch.pingableWindow(window->id()), window->id());
    followProtocols(window->id(), {"WM_DELETE_WINDOW"});
    EXPECT_EQ(watch.pingableWindow(child), std::nullopt) << "it does not answer pings";

    ASSERT_TRUE(watch.watch(child));
    window.reset(); // and the child with it
    std::vector<WindowWatch::Event> events;
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        for (const WindowWatch::Event& event : watch.readEvents())
            events.push_back(event);
        return std::find(events.begin(), events.end(),
                         WindowWatch::Event{WindowWatch::Event::Kind::destroyed, child}) != events.end();
    }));
    EXPECT_FALSE(watch.watch(child)) << "gone already";
    EXPECT_EQ(watch.pingableWindow(child), std::nullopt);
}
