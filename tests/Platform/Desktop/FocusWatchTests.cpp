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

// A glance at another application's window and back is no reason to stop
// while being away does not count yet, and the focus moving to a window inside
// the watched one's application window never is; once being away counts, the
// user activating another application's window is, and so is the watched
// window's end.
TEST_F(FocusWatchOnDesktop, StopsOnceKeysGoToAnotherApplicationWindowWhileThatCounts)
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

    std::stop_source awayCounts;
    const FocusWatch watch(watched.id(), awayCounts.get_token());
    focus(other);
    EXPECT_TRUE(staysOn(watch)) << "being away does not count yet";
    focus(watched);
    awayCounts.request_stop();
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
    const FocusWatch closingWatch(closing->id(), awayCounts.get_token());
    EXPECT_TRUE(staysOn(closingWatch));
    closing.reset();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return closingWatch.token().stop_requested(); }));
}

// A window that keys do not reach stops the watch as soon as that counts,
// whether from the start or later; the stop given stops it too; a watch of no
// window, or one for which being away can never count, stops only when asked.
TEST_F(FocusWatchOnDesktop, StopsAsSoonAsBeingAwayCountsAndWhenAsked)
{
    const TestWindow focused("qel-focused", "QelFocused");
    const TestWindow unfocused("qel-unfocused", "QelUnfocused");
    focusAfter(unfocused, focused);
    std::stop_source counting;
    counting.request_stop();
    const FocusWatch countingFromTheStart(unfocused.id(), counting.get_token());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return countingFromTheStart.token().stop_requested(); }));
    EXPECT_TRUE(countingFromTheStart.hasLeft());

    std::stop_source countingLater;
    const FocusWatch watch(unfocused.id(), countingLater.get_token());
    EXPECT_TRUE(staysOn(watch));
    countingLater.request_stop();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return watch.token().stop_requested(); }));

    const FocusWatch neverCounting(unfocused.id(), std::stop_token());
    EXPECT_TRUE(staysOn(neverCounting));

    for (const std::optional<std::uint32_t> window :
         {std::optional<std::uint32_t>(focused.id()), std::optional<std::uint32_t>()}) {
        std::stop_source quitting;
        const FocusWatch quittingWatch(window, counting.get_token(), quitting.get_token());
        EXPECT_TRUE(staysOn(quittingWatch));
        quitting.request_stop();
        EXPECT_TRUE(quittingWatch.token().stop_requested());
        EXPECT_FALSE(quittingWatch.hasLeft());
    }
}
