#include "Platform/Input/SyntheticKeyboard.h"

#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/DesktopTest.h"
#include "Support/TestEnvironment.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using Platform::SyntheticKeyboard;

namespace {

using SyntheticKeyboardOnDesktop = TestSupport::DesktopTest;

bool isDown(xcb_keycode_t keycode)
{
    const Platform::X11Connection& connection = Platform::X11Connection::shared();
    auto keys = connection.reply(xcb_query_keymap_reply, xcb_query_keymap(connection.raw()));
    return keys && (keys->keys[keycode / 8] >> (keycode % 8) & 1);
}

bool onKeyboard(const Platform::KeyboardMapping& mapping, xcb_keysym_t keysym)
{
    return std::find(mapping.keysyms.begin(), mapping.keysyms.end(), keysym) != mapping.keysyms.end();
}

} // namespace

TEST(SyntheticKeyboard, WithoutADisplayNothingIsSentAndTheReasonIsClear)
{
    TestSupport::ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_FALSE(SyntheticKeyboard::isAvailable());
    try {
        SyntheticKeyboard keyboard;
        ADD_FAILURE() << "a keyboard without a display";
    } catch (const Platform::SyntheticInputError& error) {
        EXPECT_STREQ(error.what(), "Cannot send key presses: No X display: DISPLAY is not set");
    }
}

TEST_F(SyntheticKeyboardOnDesktop, SpareKeyCodesLentForTypingAreGivenBackAlsoWhenTypingFails)
{
    const Platform::X11Connection& connection = Platform::X11Connection::shared();
    const Platform::KeyboardMapping before = connection.keyboardMapping();
    ASSERT_FALSE(onKeyboard(before, 0x0101f600));
    EXPECT_THROW(
        {
            SyntheticKeyboard keyboard;
            keyboard.type("😀Ω", std::chrono::milliseconds(0));
            EXPECT_TRUE(onKeyboard(connection.keyboardMapping(), 0x0101f600));
            EXPECT_TRUE(onKeyboard(connection.keyboardMapping(), 0x010003a9));
            throw std::runtime_error("typing ends half-way");
        },
        std::runtime_error);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return connection.keyboardMapping().keysyms == before.keysyms; }));
}

TEST_F(SyntheticKeyboardOnDesktop, ModifierKeysStillHeldAreLetGoBeforeTyping)
{
    const Platform::X11Connection& connection = Platform::X11Connection::shared();
    const auto control = connection.keyboardMapping().find(XK_Control_L);
    const auto shift = connection.keyboardMapping().find(XK_Shift_L);
    ASSERT_TRUE(control && shift);
    ASSERT_EQ(connection.fakeKeyEvent(control->keycode, true), std::nullopt);
    ASSERT_EQ(connection.fakeKeyEvent(shift->keycode, true), std::nullopt);
    ASSERT_TRUE(isDown(control->keycode) && isDown(shift->keycode));

    SyntheticKeyboard keyboard;
    EXPECT_FALSE(isDown(control->keycode));
    EXPECT_FALSE(isDown(shift->keycode));
}

TEST_F(SyntheticKeyboardOnDesktop, KeysKeptToTheWindowUnderThePointerStopWhenThePointerLeavesIt)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const TestSupport::TestWindow editor("qel-editor", "QelEditor");
    editor.activate();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == editor.id(); }));

    const struct {
        const char* name;
        xcb_window_t pointerTo; // and the point in it
        int x;
        int y;
        bool pressed;
    } cases[] = {{"the pointer moves within the window", editor.id(), 300, 180, true},
                 {"the pointer goes over no window", connection.root(), connection.screen().width_in_pixels - 1,
                  connection.screen().height_in_pixels - 1, false}};
    for (const auto& c : cases) {
        const TestSupport::DisplayHeld held;
        xcb_set_input_focus(connection.raw(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_warp_pointer(connection.raw(), XCB_NONE, editor.id(), 0, 0, 0, 0, 10, 10);
        SyntheticKeyboard keyboard;
        ASSERT_EQ(keyboard.focusWindow(), editor.id()) << c.name;
        keyboard.keepToFocusWindow(keyboard.focusWindow());

        xcb_warp_pointer(connection.raw(), XCB_NONE, c.pointerTo, 0, 0, 0, 0, static_cast<std::int16_t>(c.x),
                         static_cast<std::int16_t>(c.y));
        if (c.pressed)
            EXPECT_NO_THROW(keyboard.press(XK_a)) << c.name;
        else
            EXPECT_THROW(keyboard.press(XK_a), Platform::KeyboardFocusMoved) << c.name;
    }

    editor.activate();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == editor.id(); }));
}
