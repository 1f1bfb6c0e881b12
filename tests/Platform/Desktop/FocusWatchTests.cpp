#include "Platform/Desktop/FocusWatch.h"

#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/DesktopTest.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using Platform::FocusWatch;
using TestSupport::TestWindow;
using FocusWatchOnDesktop = TestSupport::DesktopTest;
using namespace std::chrono_literals;

namespace {

void focus(const TestWindow& window)
{
    window.activate();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == window.id(); }));
}

// Focuses `window` once the window manager has taken in `other` too, which it
// may give the focus to when it gets round to showing it.
void focusAfter(const TestWindow& other, const TestWindow& window)
{
    focus(other);
    focus(window);
}

// Whether the watch stays unstopped for a while.
bool staysOn(const FocusWatch& watch)
{
    return !TestSupport::waitUntil([&] { return watch.token().stop_requested(); }, 300ms);
}

} // namespace

// The focus moving to a window inside the watched one's application window is
// no reason to stop; the user activating another application's window is,
// and so is the watched window's end.
TEST_F(FocusWatchOnDesktop, StopsOnceKeysGoToAnotherApplicationWindow)
{
    const TestWindow watched("qel-watched", "QelWatched");
    const TestWindow other("qel-other", "QelOther");
    focusAfter(other, watched);
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const xcb_window_t inside = xcb_generate_id(connection.raw());
    xcb_create_window(connection.raw(), XCB_COPY_FROM_PARENT, inside, watched.id(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection.raw(), inside);
    connection.sync();

    const FocusWatch watch(watched.id());
    EXPECT_TRUE(staysOn(watch));
    xcb_set_input_focus(connection.raw(), XCB_INPUT_FOCUS_PARENT, inside, XCB_CURRENT_TIME);
    connection.sync();
    EXPECT_TRUE(staysOn(watch)) << "the focus is inside the watched window";
    EXPECT_FALSE(watch.hasLeft());

    focus(other);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return watch.token().stop_requested(); }));
    EXPECT_TRUE(watch.hasLeft());

    auto closing = std::make_unique<TestWindow>("qel-closing", "QelClosing");
    focus(*closing);
    const FocusWatch closingWatch(closing->id());
    EXPECT_TRUE(staysOn(closingWatch));
    closing.reset();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return closingWatch.token().stop_requested(); }));
}

// A window that keys do not reach when the watch starts stops it at once; the
// stop given stops it too; a watch of no window stops only when asked.
TEST_F(FocusWatchOnDesktop, StopsAtOnceWithoutTheFocusAndWhenAsked)
{
    const TestWindow focused("qel-focused", "QelFocused");
    const TestWindow unfocused("qel-unfocused", "QelUnfocused");
    focusAfter(unfocused, focused);
    const FocusWatch withoutFocus(unfocused.id());
    EXPECT_TRUE(withoutFocus.token().stop_requested());
    EXPECT_TRUE(withoutFocus.hasLeft());

    for (const std::optional<std::uint32_t> window :
         {std::optional<std::uint32_t>(focused.id()), std::optional<std::uint32_t>()}) {
        std::stop_source quitting;
        const FocusWatch watch(window, quitting.get_token());
        EXPECT_TRUE(staysOn(watch));
        quitting.request_stop();
        EXPECT_TRUE(watch.token().stop_requested());
        EXPECT_FALSE(watch.hasLeft());
    }
}
