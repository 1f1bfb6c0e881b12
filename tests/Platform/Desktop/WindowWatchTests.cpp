#include "Platform/Desktop/WindowWatch.h"

#include "Support/DesktopTest.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gmock/gmock.h>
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

namespace {

// What an application answering a ping of `time` to `window` sends: the ping
// itself, to the root, for what listens to the root's children (as GTK sends
// it) or to the root itself (as Qt does).
void answerPing(xcb_window_t window, std::uint32_t time, std::uint32_t listeners)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    xcb_client_message_event_t answer{};
    answer.response_type = XCB_CLIENT_MESSAGE;
    answer.format = 32;
    answer.window = connection.root();
    answer.type = connection.atom("WM_PROTOCOLS");
    answer.data.data32[0] = connection.atom("_NET_WM_PING");
    answer.data.data32[1] = time;
    answer.data.data32[2] = window;
    xcb_send_event(connection.raw(), 0, connection.root(), listeners, reinterpret_cast<const char*>(&answer));
    connection.sync();
}

// The events that come until `expected` does, it included; what came in two
// seconds when it does not.
std::vector<WindowWatch::Event> eventsUntil(WindowWatch& watch, const WindowWatch::Event& expected)
{
    std::vector<WindowWatch::Event> events;
    TestSupport::waitUntil(
        [&] {
            for (const WindowWatch::Event& event : watch.readEvents())
                events.push_back(event);
            return std::find(events.begin(), events.end(), expected) != events.end();
        },
        std::chrono::seconds(2));
    return events;
}

} // namespace

// Watching the root, where the focus may be, must not cost the answers that
// arrive there; and answers to the window manager's own pings, which carry a
// time of their own, are not answers to the watch's.
TEST_F(WindowWatchOnDesktop, HearsTheAnswersToItsOwnPingsWhateverItWatches)
{
    WindowWatch watch;
    const TestSupport::TestWindow window("qel-pinged", "QelPinged");
    const WindowWatch::Event answered{WindowWatch::Event::Kind::answered, window.id()};
    const xcb_window_t root = Platform::X11Connection::shared().root();
    for (const bool rootWatched : {false, true}) {
        if (rootWatched) {
            ASSERT_TRUE(watch.watch(root));
            watch.unwatch(root);
            ASSERT_TRUE(watch.watch(root));
        }
        SCOPED_TRACE(rootWatched ? "after watching the root" : "at first");
        answerPing(window.id(), 4242, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY); // to the window manager's ping
        answerPing(window.id(), XCB_CURRENT_TIME,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT); // as GTK answers
        EXPECT_THAT(eventsUntil(watch, answered), testing::Contains(answered).Times(1));
        answerPing(window.id(), XCB_CURRENT_TIME, XCB_EVENT_MASK_STRUCTURE_NOTIFY); // as Qt answers
        EXPECT_THAT(eventsUntil(watch, answered), testing::Contains(answered).Times(1));
    }
}

TEST_F(WindowWatchOnDesktop, TellsWhenAClientTakesASelectionAndWhenItsOwnerGoes)
{
    WindowWatch watch;
    watch.watchSelections();
    auto owner = std::make_unique<TestSupport::TestWindow>("qel-owner", "QelOwner");
    const xcb_window_t ownerWindow = owner->id();
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
        SCOPED_TRACE(selection);
        xcb_set_selection_owner(connection.raw(), ownerWindow, connection.atom(selection), XCB_CURRENT_TIME);
        connection.sync();
        std::optional<WindowWatch::Event> taken;
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            for (const WindowWatch::Event& event : watch.readEvents())
                if (event.kind == WindowWatch::Event::Kind::selectionTaken && event.window == ownerWindow)
                    taken = event;
            return taken.has_value();
        }));
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->selection, connection.atom(selection));
        // Claimed as of the server's time then.
        EXPECT_NE(taken->ownerTime, XCB_CURRENT_TIME);
        EXPECT_EQ(taken->time, taken->ownerTime);
    }
    // Its window destroyed, neither selection has an owner.
    owner.reset();
    std::vector<xcb_atom_t> leftWithoutOwner;
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        for (const WindowWatch::Event& event : watch.readEvents())
            if (event.kind == WindowWatch::Event::Kind::selectionTaken && event.window == XCB_WINDOW_NONE)
                leftWithoutOwner.push_back(event.selection);
        return leftWithoutOwner.size() >= 2;
    }));
    EXPECT_THAT(leftWithoutOwner,
                testing::UnorderedElementsAre(connection.atom("CLIPBOARD"), connection.atom("PRIMARY")));
}
