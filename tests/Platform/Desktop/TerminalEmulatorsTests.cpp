#include "Platform/Desktop/TerminalEmulators.h"

#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

using Platform::WindowApplicationNames;
using TestSupport::ScopedEnvironment;

namespace {

// The user's and the system's application folders, with desktop entries of
// the test's own and none of the machine's.
struct DesktopEntriesFixture : testing::Test {
    TestSupport::TemporaryFolder folder;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", (folder / "user").string()};
    ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (folder / "system").string()};

    void install(const std::string& where, const std::string& name, const std::string& entry) const
    {
        TestSupport::writeFile(folder / where / "applications" / (name + ".desktop"), entry);
    }
};

std::string entry(const std::string& categories, const std::string& startupWMClass = {})
{
    std::string text = "[Desktop Entry]\nType=Application\nName=Some Program\nCategories=" + categories + "\n";
    if (!startupWMClass.empty())
        text += "StartupWMClass=" + startupWMClass + "\n";
    return text;
}

} // namespace

using TerminalEmulators = DesktopEntriesFixture;

TEST_F(TerminalEmulators, KnownByWindowClassOrByTheDesktopEntryCategory)
{
    install("system", "org.example.Shell", entry("System;TerminalEmulator;"));
    install("system", "debian-fancyterm", entry("System;TerminalEmulator;", "FancyTerm"));
    install("system", "zterm", entry("GTK;System;TerminalEmulator;"));
    install("system", "org.example.Editor", entry("Utility;TextEditor;", "Editor"));
    // The user's own entry hides the system's of the same name.
    install("system", "hiddenterm", entry("System;TerminalEmulator;"));
    install("user", "hiddenterm", entry("Utility;"));

    const struct {
        WindowApplicationNames window;
        bool terminal;
        bool shiftInsert;
    } cases[] = {
        // Common terminals, by class or instance, with no entry installed.
        {{"xterm", "XTerm"}, true, true},
        {{"xterm", "UXTerm"}, true, true},
        {{"urxvt", "URxvt"}, true, true},
        {{"pterm", "Pterm"}, true, true},
        {{"gnome-terminal-server", "Gnome-terminal"}, true, false},
        {{"konsole", "konsole"}, true, false},
        {{"kitty", "kitty"}, true, false},
        {{"foot", "foot"}, true, false},
        {{"tilix", "Tilix"}, true, false},
        {{"org.wezfurlong.wezterm", "org.wezfurlong.wezterm"}, true, false},
        {{"st", "st-256color"}, true, false},
        {{"terminator", "Terminator"}, true, false},
        {{"xfce4-terminal", "Xfce4-terminal"}, true, false},
        // By the desktop entry: the one the window names, the one that maps
        // its class, the one named after its class.
        {{"shell", "Shell", "org.example.Shell"}, true, false},
        {{"fancyterm", "FancyTerm"}, true, false},
        {{"zterm", "Zterm"}, true, false},
        {{"hiddenterm", "Hiddenterm"}, false, false},
        // Other applications.
        {{"mousepad", "Mousepad"}, false, false},
        {{"emacs", "Emacs"}, false, true},
        {{"editor", "Editor", "org.example.Editor"}, false, false},
        {{"Navigator", "firefox"}, false, false},
        {{"", ""}, false, false},
        {{"shell", "Shell", "../system/applications/org.example.Shell"}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::isTerminalEmulator(c.window), c.terminal)
            << c.window.instance << ", " << c.window.className;
        EXPECT_EQ(Platform::pastesWithShiftInsert(c.window), c.shiftInsert) << c.window.className;
    }
}

TEST_F(TerminalEmulators, ReadsOnlyTheDesktopEntryGroup)
{
    install("system", "layout",
            "# a comment\n"
            "[Desktop Entry]\n"
            "Name[de]=Irgendwas\n"
            "Categories = System;TerminalEmulator; \n"
            "StartupWMClass=Layout\r\n"
            "[Desktop Action new-window]\n"
            "Categories=Utility;\n");
    const auto read = Platform::readDesktopEntry(folder / "system" / "applications" / "layout.desktop");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->categories, (std::vector<std::string>{"System", "TerminalEmulator"}));
    EXPECT_EQ(read->startupWMClass, "Layout");

    install("system", "nogroup", "Categories=TerminalEmulator;\n");
    EXPECT_FALSE(Platform::readDesktopEntry(folder / "system" / "applications" / "nogroup.desktop"));
    EXPECT_FALSE(Platform::readDesktopEntry(folder / "system" / "applications" / "absent.desktop"));
}
