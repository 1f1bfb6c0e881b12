#include "Platform/Clipboard/QtSelectionEvents.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/DesktopTest.h"
#include "Support/Waiting.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Another client of the display, with a window of its own.
struct OtherClient {
    OtherClient() : window(xcb_generate_id(connection.raw()))
    {
        xcb_create_window(connection.raw(), XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        connection.sync();
    }

    Platform::X11Connection connection;
    const xcb_window_t window;
};

using QtSelectionEventsTest = TestSupport::DesktopTest;

// The window this process marks its place in Qt's queue with, which every
// look leaves its property on; none before the first look.
std::optional<xcb_window_t> queueMarkWindow(Platform::X11Connection& connection)
{
    const xcb_atom_t markProperty = connection.atom("_QEL_QUEUE_MARK");
    const auto tree = connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), connection.root()));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int child = 0; child < xcb_query_tree_children_length(tree.get()); ++child) {
        const auto property =
            connection.reply(xcb_get_property_reply, xcb_get_property(connection.raw(), 0, children[child],
                                                                      markProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        if (property && property->type != XCB_ATOM_NONE && Platform::windowProcess(children[child]) == getpid())
            return children[child];
    }
    return std::nullopt;
}

} // namespace

// Qt's own way to the server's time takes the first notice of a change to the
// root window in its queue, which every Qt client's asking leaves there: an
// older time, which a copy made since outdates.
TEST_F(QtSelectionEventsTest, AClaimAfterAnotherClientsCopyStandsThoughAnOlderNoticeWaitsInQtsQueue)
{
    OtherClient copying;
    Platform::X11Connection& other = copying.connection;
    xcb_change_property(other.raw(), XCB_PROP_MODE_APPEND, other.root(), other.atom("CLIP_TEMPORARY"), XCB_ATOM_INTEGER,
                        32, 0, nullptr);
    other.sync();
    std::this_thread::sleep_for(20ms); // the server's clock moves on
    xcb_set_selection_owner(other.raw(), copying.window, other.atom("CLIPBOARD"), XCB_CURRENT_TIME);
    other.sync();

    Platform::setClipboardContents({{"text/plain", "claimed after the copy"}});
    const auto owner =
        other.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(other.raw(), other.atom("CLIPBOARD")));
    ASSERT_TRUE(owner);
    EXPECT_NE(owner->owner, copying.window) << "the claim was refused";
}

TEST_F(QtSelectionEventsTest, ARequestThatQtHasNotAnsweredYetIsSeenWaiting)
{
    Platform::setClipboardContents({{"text/plain", "offered"}});
    EXPECT_FALSE(Platform::selectionRequestsWaiting());

    OtherClient reader;
    Platform::X11Connection& other = reader.connection;
    xcb_convert_selection(other.raw(), reader.window, other.atom("CLIPBOARD"), other.atom("UTF8_STRING"),
                          other.atom("ASKED"), XCB_CURRENT_TIME);
    other.sync(); // the request is on its way to Qt
    EXPECT_TRUE(Platform::selectionRequestsWaiting());
    EXPECT_TRUE(Platform::selectionRequestsWaiting()) << "looking handles no event";

    EXPECT_TRUE(TestSupport::waitUntil([&] {
        while (const Platform::X11Owned<xcb_generic_event_t> event = other.pollForEvent())
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
                return true;
        return false;
    })) << "answered once Qt's events are handled";
    EXPECT_FALSE(Platform::selectionRequestsWaiting());
}

// The server's time moves on with its clock, and tells what a claim is made as
// of; a claim after another client's copy stands, and Qt's window holds the
// selection then.
TEST_F(QtSelectionEventsTest, TheServersTimeMovesOnAndQtsOwnWindowIsTold)
{
    const std::optional<std::uint32_t> before = Platform::serverTime();
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(5ms);
    const std::optional<std::uint32_t> after = Platform::serverTime();
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, 5u);

    OtherClient copying;
    Platform::X11Connection& other = copying.connection;
    xcb_set_selection_owner(other.raw(), copying.window, other.atom("CLIPBOARD"), XCB_CURRENT_TIME);
    other.sync();
    EXPECT_FALSE(Platform::isQtsWindow(copying.window));
    Platform::setQtTime(*Platform::serverTime());
    QGuiApplication::clipboard()->setText("claimed after the copy");
    EXPECT_TRUE(Platform::ownsSelection(Platform::Selection::clipboard));
    const auto owner =
        other.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(other.raw(), other.atom("CLIPBOARD")));
    ASSERT_TRUE(owner);
    EXPECT_TRUE(Platform::isQtsWindow(owner->owner));
}

// Any client may destroy any window, the one this process marks its place in
// Qt's queue with too: the next look makes a new one.
TEST_F(QtSelectionEventsTest, LookingThroughQtsQueueGoesOnOnceAClientHasDestroyedItsWindow)
{
    Platform::setClipboardContents({{"text/plain", "offered"}});
    OtherClient reader;
    Platform::X11Connection& other = reader.connection;
    const std::optional<xcb_window_t> markWindow = queueMarkWindow(other);
    ASSERT_TRUE(markWindow);
    xcb_destroy_window(other.raw(), *markWindow);
    other.sync();

    EXPECT_FALSE(Platform::selectionRequestsWaiting());
    xcb_convert_selection(other.raw(), reader.window, other.atom("CLIPBOARD"), other.atom("UTF8_STRING"),
                          other.atom("ASKED"), XCB_CURRENT_TIME);
    other.sync();
    EXPECT_TRUE(Platform::selectionRequestsWaiting());
    EXPECT_NE(queueMarkWindow(other), markWindow);
}
