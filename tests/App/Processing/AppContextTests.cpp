#include "App/Processing/AppContext.h"

#include <gtest/gtest.h>

#include <optional>

using QEL::AppContext;

TEST(AppContext, ClassifiesTheFrontmostApplicationInOrder)
{
    const struct {
        const char* name;
        const char* identifier;
        AppContext::Kind expected;
        bool isTerminalEmulator = false; // as the desktop says
    } cases[] = {
        {"Thunderbird Mail", "mail.thunderbird", AppContext::email},
        {"Outlook", "", AppContext::email},
        {"Mailspring Code", "", AppContext::email}, // mail is tested first
        {"Slack", "slack", AppContext::teamChat},
        {"Chat", "com.slack.desktop", AppContext::teamChat},
        {"Telegram", "telegram-desktop", AppContext::messaging},
        {"discord", "", AppContext::messaging},
        {"Visual Studio Code", "code", AppContext::codeEditor},
        {"Neovim", "nvim", AppContext::codeEditor},
        {"Alacritty", "Alacritty", AppContext::terminal},
        {"Gnome-terminal", "gnome-terminal-server", AppContext::terminal},
        {"Firefox", "Navigator", AppContext::general},
        {"", "slack", AppContext::teamChat},
        // Terminal emulators whose names lack the words.
        {"XTerm", "xterm", AppContext::terminal, true},
        {"kitty", "kitty", AppContext::terminal, true},
        {"konsole", "konsole", AppContext::terminal, true},
        {"Mousepad", "mousepad", AppContext::general, false},
        // The words still decide first.
        {"Mail Console", "mailconsole", AppContext::email, true},
    };
    for (const auto& c : cases) {
        Platform::FrontmostApplication application{c.name, c.identifier, c.isTerminalEmulator};
        EXPECT_EQ(AppContext::classify(application), c.expected) << c.name;
    }
    EXPECT_EQ(AppContext::classify(std::nullopt), AppContext::general);
    EXPECT_EQ(AppContext::classify(Platform::FrontmostApplication{}), AppContext::general);
}
