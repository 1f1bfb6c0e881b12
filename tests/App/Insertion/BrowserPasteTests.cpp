// Pasting into Debian's Chromium, whose browser process reads a pasted text
// before the page's own process pastes it, late when the page is busy at its
// paste key: every utterance reaches the page whole, once and in order, never
// the user's clipboard, and the user's texts come back.

#include "App/Insertion/PasteInserter.h"

#include "Dictation.h"
#include "InsertionTest.h"
#include "Support/ChromiumPage.h"
#include "Support/Screenshot.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace QEL;
using namespace std::chrono_literals;

namespace {

class BrowserPaste : public Testing::InsertionTest, public testing::WithParamInterface<std::chrono::milliseconds> {};

} // namespace

TEST_P(BrowserPaste, ThePageGetsEveryUtteranceAndNeverTheUsersClipboard)
{
    field->copyText("USERCLIP");
    field->selectText("USERPRIMARY");
    field->watchClipboard(); // as a clipboard manager does
    const TestSupport::ChromiumPage page({.busyOnControlKey = GetParam()});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    dictation.say("U2");
    ASSERT_TRUE(page.waitForText("U1 U2", 30s)) << page.text();
    dictation.say("U3");
    dictation.say("U4");
    dictation.say("U5");
    dictation.stop();

    EXPECT_TRUE(page.waitForText("U1 U2 U3 U4 U5", 30s)) << page.text();
    TestSupport::saveScreenshot("pasted", page.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3 U4 U5");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return field->clipboardText() == "USERCLIP" && field->selectionText() == "USERPRIMARY"; }, 15s))
        << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Chromium, BrowserPaste, testing::Values(0ms, 600ms), [](const auto& info) {
    return info.param.count() == 0 ? std::string("PlainPage") : "PageBusy" + std::to_string(info.param.count()) + "ms";
});
