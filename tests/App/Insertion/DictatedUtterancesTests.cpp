// Recordings of several utterances, each ended by a pause longer than the
// silence that ends an utterance, dictated through the pipeline into text
// fields of other processes: each field receives exactly what the recording's
// text, as the history keeps it, holds of it, by paste and by key strokes
// alike.

#include "App/Insertion/KeystrokeInserter.h"
#include "App/Insertion/PasteInserter.h"
#include "Platform/Desktop/FrontmostApplication.h"

#include "Dictation.h"
#include "InsertionTest.h"
#include "Support/Screenshot.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

using namespace QEL;

namespace {

class DictatedUtterances : public Testing::InsertionTest, public testing::WithParamInterface<bool /* by keys */> {
protected:
    std::shared_ptr<TextInserting> inserter() const
    {
        if (GetParam())
            return std::make_shared<KeystrokeInserter>();
        return std::make_shared<PasteInserter>();
    }

    std::string mode() const { return GetParam() ? "typed" : "pasted"; }
};

// Gives `field` the keyboard focus, as a click on its window would.
void focus(TestSupport::ForeignTextField& field)
{
    TestSupport::activateWindow(field.window());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::activeWindow() == field.window(); }));
}

} // namespace

TEST_P(DictatedUtterances, ARecordingArrivesExactlyAsItsTextInTheHistory)
{
    Testing::Dictation dictation(inserter());
    dictation.record({"send the report to Dana.", "also remind her, Grüße aus Köln 🎉", "thanks!"});
    ASSERT_TRUE(dictation.waitUntilInserted());

    const std::string expected = "Send the report to Dana. Also remind her, Grüße aus Köln 🎉 Thanks!";
    EXPECT_EQ(dictation.history(), expected);
    EXPECT_TRUE(field->waitForText(expected)) << field->text();
    TestSupport::saveScreenshot(mode(), field->window());
}

TEST_P(DictatedUtterances, AnUtteranceStartingWithACommaClosesUpInTheFieldAndInTheHistory)
{
    Testing::Dictation dictation(inserter());
    dictation.start();
    dictation.say("Fresh");
    dictation.say(", then");
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_EQ(dictation.history(), "Fresh, then");
    EXPECT_TRUE(field->waitForText(dictation.history())) << field->text();
    TestSupport::saveScreenshot(mode(), field->window());
}

TEST_P(DictatedUtterances, ComingBackToAWindowContinuesItsTextASpaceApart)
{
    TestSupport::ForeignTextField other;
    Testing::Dictation dictation(inserter());
    int step = 0;
    const auto sayInto = [&](TestSupport::ForeignTextField& window, const std::string& text,
                             const std::string& expected) {
        focus(window);
        dictation.say(text);
        ASSERT_TRUE(dictation.waitUntilInserted());
        EXPECT_TRUE(window.waitForText(expected)) << window.text();
        TestSupport::saveScreenshot(mode() + "-" + std::to_string(++step));
    };
    dictation.start();
    sayInto(*field, "Dana called at noon.", "Dana called at noon.");
    sayInto(other, "Hi Sam", "Hi Sam");
    sayInto(*field, "See you at 5", "Dana called at noon. See you at 5");
    dictation.stop();

    // A new recording starts afresh.
    dictation.start();
    sayInto(other, "Next", "Hi SamNext");
}

// The field's application moves the keyboard focus from its top-level window
// to a window of its own inside it between two utterances, as GTK does once
// it has handled the window manager's focus: the second continues the first,
// a space apart, as in the history.
TEST_P(DictatedUtterances, TheFocusMovingInsideTheApplicationWindowContinuesItsTextASpaceApart)
{
    Testing::Dictation dictation(inserter());
    dictation.start();
    dictation.say("Dana called.");
    ASSERT_TRUE(field->waitForText("Dana called.")) << field->text();
    const xcb_window_t inside = field->focusChildWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == inside; }));
    dictation.say("see you");
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_EQ(dictation.history(), "Dana called. See you");
    EXPECT_TRUE(field->waitForText(dictation.history())) << field->text();
    TestSupport::saveScreenshot(mode(), field->window());
}

// The X server gives the next program's window the number of the window that
// closed: that window has had nothing, and its text starts afresh.
TEST_P(DictatedUtterances, TheNextProgramsWindowStartsAfreshThoughItHasTheClosedOnesNumber)
{
    Testing::Dictation dictation(inserter());
    dictation.start();
    auto closing = std::make_unique<TestSupport::ForeignTextField>();
    dictation.say("Dana called.");
    ASSERT_TRUE(closing->waitForText("Dana called.")) << closing->text();
    ASSERT_TRUE(dictation.waitUntilInserted());
    closing.reset();

    TestSupport::ForeignTextField next;
    dictation.say("see you");
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_TRUE(next.waitForText("See you")) << next.text();
    TestSupport::saveScreenshot(mode(), next.window());
}

INSTANTIATE_TEST_SUITE_P(InsertionModes, DictatedUtterances, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keystrokes" : "Paste"; });
