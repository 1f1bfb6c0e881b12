// The overlay under the window manager the headless desktop runs (openbox, and
// through the tests named OverlayUnder* xfwm4 and metacity): while the user
// dictates, the pill shows on the workspace in use, above the application
// being typed into, which keeps the focus, and it stays when the user
// switches workspaces.

#include "App/Views/Overlay/FloatingPillView.h"
#include "App/Views/Overlay/OverlayController.h"
#include "App/Views/Overlay/OverlayWindow.h"

#include "App/Views/TestAppState.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/DesktopTest.h"
#include "Support/Keyboard.h"
#include "Support/Screenshot.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

Platform::X11Connection& x()
{
    return Platform::X11Connection::shared();
}

std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property)
{
    const auto reply = x().reply(xcb_get_property_reply,
                                 xcb_get_property(x().raw(), 0, window, x().atom(property), XCB_ATOM_ANY, 0, 1024));
    if (!reply)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property)
{
    const auto values = cardinals(window, property);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

std::string windowManagerName()
{
    const auto check = cardinal(x().root(), "_NET_SUPPORTING_WM_CHECK");
    const auto reply =
        x().reply(xcb_get_property_reply,
                  xcb_get_property(x().raw(), 0, check.value_or(0), x().atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 64));
    if (!reply)
        return "no window manager";
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool isViewable(xcb_window_t window)
{
    const auto attributes = x().reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x().raw(), window));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether `upper` is stacked above `lower`, as the window manager lists them.
bool isAbove(xcb_window_t upper, xcb_window_t lower)
{
    const auto stacking = cardinals(x().root(), "_NET_CLIENT_LIST_STACKING"); // bottom first
    const auto upperAt = std::find(stacking.begin(), stacking.end(), upper);
    const auto lowerAt = std::find(stacking.begin(), stacking.end(), lower);
    return upperAt != stacking.end() && lowerAt != stacking.end() && upperAt > lowerAt;
}

void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

void switchToWorkspace(int workspace)
{
    xdotool({"set_desktop", QString::number(workspace)});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cardinal(x().root(), "_NET_CURRENT_DESKTOP") == workspace; }));
}

class OverlayOnWorkspaces : public TestSupport::DesktopTest {
protected:
    void TearDown() override
    {
        // The workspace the next test expects.
        switchToWorkspace(0);
        DesktopTest::TearDown();
    }

    TestAppState state;
    QEL::OverlayController controller{*state};
};

} // namespace

TEST_F(OverlayOnWorkspaces, WhileDictatingThePillShowsAboveTheFocusedTargetOnEveryWorkspace)
{
    const std::string wm = windowManagerName();
    SCOPED_TRACE(wm);
    controller.setupWindow();
    controller.observeRecordingState();
    QEL::OverlayWindow& window = *controller.window();
    // The application being typed into, opened after the overlay and lying
    // under the pill's place.
    TestSupport::ForeignTextField target;
    xdotool({"windowsize", QString::number(target.window()), "640", "360"});
    xdotool({"windowmove", QString::number(target.window()), "320", "400"});

    controller.pill()->setState({.isRecording = true,
                                 .isSpeechDetected = true,
                                 .audioLevel = 0.5f,
                                 .isModelLoaded = true,
                                 .currentTranscript = "Dictating under " + wm,
                                 .hotKey = "⌥⇧Space"});
    window.animateToSize(QEL::FloatingPillView::recordingSize);
    const xcb_window_t pill = window.winId();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return isViewable(pill) && window.windowOpacity() == 1 && window.size() == QEL::FloatingPillView::recordingSize;
    })) << "the pill is not shown";
    EXPECT_EQ(cardinal(pill, "_NET_WM_DESKTOP"), 0xFFFFFFFF) << "on all workspaces";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return isAbove(pill, target.window()); }));
    EXPECT_EQ(cardinal(x().root(), "_NET_ACTIVE_WINDOW"), target.window());
    TestSupport::typeText("still typed into the target");
    EXPECT_TRUE(target.waitForText("still typed into the target")) << target.text();
    TestSupport::saveScreenshot(wm + " workspace 1");

    switchToWorkspace(1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return isViewable(pill); })) << "the pill stays after a switch";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !isViewable(target.window()); }))
        << "the target stays on its workspace";
    TestSupport::saveScreenshot(wm + " workspace 2");
}
