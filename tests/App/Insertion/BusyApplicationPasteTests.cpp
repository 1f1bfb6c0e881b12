// Pasting into applications that take their time over the paste key, as a
// busy editor, a large document or a loaded desktop does, while the user's
// clipboard holds a text of their own and a clipboard manager reads every
// text copied: each utterance of a recording reaches the application whole
// and in order, the user's text never does, and it is on the clipboard again
// once the application has read the last dictated text.

#include "App/Insertion/ClipboardPaste.h"
#include "App/Insertion/PasteInserter.h"

#include "Dictation.h"
#include "InsertionTest.h"
#include "Support/Screenshot.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace QEL;
using namespace std::chrono_literals;

namespace {

const std::string usersText = "USERCLIP";

// `field` is the user's own application: what the user copied there is on
// the clipboard, and it reads every text copied, as a clipboard manager does.
class BusyApplicationPaste : public Testing::InsertionTest {
protected:
    void SetUp() override
    {
        InsertionTest::SetUp();
        if (HasFatalFailure())
            return;
        field->copyText(usersText);
        field->watchClipboard();
    }

    // Whether the clipboard comes to hold the user's text again soon.
    bool usersTextComesBack()
    {
        return TestSupport::waitUntil([&] { return field->clipboardText() == usersText; }, 5s);
    }
};

class ApplicationReadingLate : public BusyApplicationPaste,
                               public testing::WithParamInterface<std::chrono::milliseconds> {};

} // namespace

TEST_P(ApplicationReadingLate, EveryUtteranceArrivesAndNeverTheUsersText)
{
    TestSupport::ForeignTextField busy(GetParam());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    for (const char* text : {"U1", "U2", ", U3", "U4", "U5", "U6"})
        dictation.say(text);
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_EQ(dictation.history(), "U1 U2, U3 U4 U5 U6");
    EXPECT_TRUE(busy.waitForText(dictation.history())) << busy.text();
    TestSupport::saveScreenshot("pasted", busy.window());
    EXPECT_TRUE(usersTextComesBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(ReadingDelays, ApplicationReadingLate, testing::Values(1100ms, 1500ms, 3000ms),
                         [](const auto& info) { return std::to_string(info.param.count()) + "ms"; });

TEST_F(BusyApplicationPaste, AnApplicationIgnoringThePasteKeyKeepsTheDictatedTextOnTheClipboardAndHoldsNothingUp)
{
    TestSupport::ForeignTextField ignoring(std::nullopt);
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    for (const char* text : {"U1", "U2", "U3"})
        dictation.say(text);
    dictation.stop();
    // The first paste waits the whole limit; the next ones into the same
    // application do not.
    ASSERT_TRUE(dictation.waitUntilInserted(readingWaitLimit + 20s));
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_EQ(ignoring.text(), "");
    // A paste key it still handled would paste dictated words.
    EXPECT_EQ(field->clipboardText(), " U3");
    TestSupport::saveScreenshot("ignored", ignoring.window());

    // The next recording, into an application that reads, arrives whole, and
    // then the user's text comes back.
    TestSupport::ForeignTextField reading;
    dictation.start();
    for (const char* text : {"U4", "U5"})
        dictation.say(text);
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U4 U5");
    EXPECT_TRUE(reading.waitForText("U4 U5")) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    EXPECT_TRUE(usersTextComesBack()) << field->clipboardText().value_or("(nothing)");
    EXPECT_EQ(ignoring.text(), "");
    EXPECT_NE(debugLog().find("The application did not read the pasted text within 30 s, so it stays on the "
                              "clipboard in place of what was there before\n"),
              std::string::npos)
        << debugLog();
}
