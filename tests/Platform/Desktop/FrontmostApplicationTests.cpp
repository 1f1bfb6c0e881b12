#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/X11Connection.h"

#include "Support/DesktopTest.h"
#include "Support/TestEnvironment.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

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
