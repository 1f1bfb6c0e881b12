#pragma once

#include "Platform/Clipboard/ClipboardLoan.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/WindowProcess.h"

#include "InsertionTest.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace QEL::Testing {

inline const std::string usersText = "USERCLIP";
inline const std::string usersSelection = "USERPRIMARY";

// Pasting while `field` is the user's own application: what the user copied
// and selected there is on the clipboard and the primary selection, and it
// reads every text copied, as a clipboard manager does.
class UsersTextsPasteTest : public InsertionTest {
protected:
    void SetUp() override
    {
        InsertionTest::SetUp();
        if (HasFatalFailure())
            return;
        field->copyText(usersText);
        field->selectText(usersSelection);
        field->watchClipboard();
    }

    // Whether the selections come to hold the user's texts again within
    // `limit`. A loan holds its text for a while of the application's running
    // after its key, which stretches where this process reads the answers to
    // its pings late, as under the race detector on a loaded machine.
    bool usersTextsComeBack(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return TestSupport::waitUntil(
            [&] { return field->clipboardText() == usersText && field->selectionText() == usersSelection; }, limit);
    }

    // Gives `window` the keyboard focus, as a click on it would.
    static void focus(xcb_window_t window)
    {
        TestSupport::activateWindow(window);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == window; }));
    }

    // Until the application of `reader` has handled every paste key it was
    // sent: no text lent to it is still out.
    static bool keysHandled(const TestSupport::ForeignTextField& reader)
    {
        const Platform::PasteTarget target{reader.window(), Platform::windowProcess(reader.window())};
        return TestSupport::waitUntil([&] { return !Platform::ClipboardLoan::notOverFor(target); });
    }

    // What the log says of a text whose key was handled without reading it.
    static std::string unreadLine(const std::string& text)
    {
        return "The application handled the paste key without reading the pasted text, so it was not pasted (the "
               "history has it): '" +
               text + "'\n";
    }
};

} // namespace QEL::Testing
