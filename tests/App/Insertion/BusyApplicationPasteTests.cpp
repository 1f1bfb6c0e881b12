// Pasting into applications that take their time over the paste key, as a
// busy editor, a large document or a loaded desktop does, while the user's
// clipboard and primary selection hold texts of their own and a clipboard
// manager reads every text copied: each utterance of a recording reaches the
// application whole, once and in order, the user's texts never do, and both
// selections hold them again once every application has read its text.

#include "App/Insertion/ClipboardPaste.h"
#include "App/Insertion/PasteInserter.h"
#include "Platform/Clipboard/ClipboardLoan.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/WindowProcess.h"

#include "Dictation.h"
#include "Support/CopyingClient.h"
#include "Support/Screenshot.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"
#include "UsersTextsPasteTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

using namespace QEL;
using namespace std::chrono_literals;
using TestSupport::ForeignTextField;

namespace {

using Testing::usersSelection;
using Testing::usersText;

class BusyApplicationPaste : public Testing::UsersTextsPasteTest {};

// How an application reads a paste: how late, and whether it asks twice.
struct Reader {
    const char* name;
    std::chrono::milliseconds delay;
    std::optional<ForeignTextField::SecondRead> secondRead;
};

void PrintTo(const Reader& reader, std::ostream* out)
{
    *out << reader.name;
}

class ApplicationReadingLate : public BusyApplicationPaste, public testing::WithParamInterface<Reader> {};

} // namespace

TEST_P(ApplicationReadingLate, EveryUtteranceArrivesOnceAndNeverTheUsersTexts)
{
    const Reader reader = GetParam();
    ForeignTextField busy(reader.delay, reader.secondRead);
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", ", U3", "U4", "U5", "U6"});
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_EQ(dictation.history(), "U1 U2, U3 U4 U5 U6");
    // Each paste waits at most for the one before it to be read.
    const auto readingTime = 6 * (reader.delay + (reader.secondRead ? reader.secondRead->after : 0ms));
    EXPECT_TRUE(busy.waitForText(dictation.history(), readingTime + 15s)) << busy.text();
    TestSupport::saveScreenshot("pasted", busy.window());
    // A second read gets what the first did.
    const std::vector<std::string> reads = busy.reads();
    for (std::size_t second = 1; second < reads.size(); second += 2)
        EXPECT_EQ(reads[second], reads[second - 1]);
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ApplicationReadingLate,
    testing::Values(Reader{"After1100ms", 1100ms, std::nullopt}, Reader{"After3000ms", 3000ms, std::nullopt},
                    Reader{"Twice10msApart", 0ms, ForeignTextField::SecondRead{10ms, false}},
                    Reader{"StoppedBetweenItsReads", 0ms, ForeignTextField::SecondRead{2500ms, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// An application that pastes a while after its key, its events handled and
// its pings answered meanwhile, as a browser whose page is busy in a process
// of its own does: each key gets the utterances lent for it, never the user's
// clipboard, however late within the hold it pastes. Those said before a
// paste join its text; those said after it wait for a key of their own.
class ApplicationPastingLate : public BusyApplicationPaste,
                               public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(ApplicationPastingLate, EachPasteGetsItsOwnUtterances)
{
    const std::chrono::milliseconds delay = GetParam();
    ForeignTextField late({.pasteLater = delay});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    dictation.say("U2");
    ASSERT_TRUE(late.waitForText("U1 U2", delay + 15s)) << late.text();
    dictation.say("U3");
    dictation.say("U4");
    dictation.say("U5");
    dictation.stop();

    EXPECT_TRUE(late.waitForText("U1 U2 U3 U4 U5", 2 * (delay + Platform::ClipboardLoan::holdTime) + 15s))
        << late.text();
    TestSupport::saveScreenshot("pasted", late.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3 U4 U5");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Delays, ApplicationPastingLate,
                         testing::Values(300ms, 1500ms, Platform::ClipboardLoan::holdTime - 300ms),
                         [](const auto& info) { return "After" + std::to_string(info.param.count()) + "ms"; });

// A window without the ping whose program's main thread sleeps for its whole
// life while another thread handles its events, as Java's does: its focus is
// on a control that ignores the paste key when the first utterance comes,
// which is then not pasted, and once the user has clicked into its field, the
// field gets the next ones.
TEST_F(BusyApplicationPaste, AJavaLikeWindowsFieldGetsItsUtterancesAfterAControlIgnoredOne)
{
    ForeignTextField java({.pings = ForeignTextField::Pings::none, .eventsOnThread = true, .focusOnControl = true});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(dictation.waitUntilInserted());
    ASSERT_TRUE(keysHandled(java));
    EXPECT_THAT(debugLog(), testing::HasSubstr(unreadLine("U1")));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
    TestSupport::saveScreenshot("ignored", java.window());

    java.focusField();
    dictation.say("U2");
    dictation.say("U3");
    dictation.say("U4");
    dictation.stop();
    // The window had U1, as far as spacing can tell.
    EXPECT_TRUE(java.waitForText(" U2 U3 U4", 15s)) << java.text();
    TestSupport::saveScreenshot("pasted", java.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3 U4");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// A window without the ping whose program keeps two threads spinning on a
// processor they share, as a program indexing or compiling beside its events
// does: they wait for the processor between them, yet the program runs, and
// the thread handling its events pastes at once. Each utterance is pasted
// once, and the user's texts come back once the last hold has passed.
TEST_F(BusyApplicationPaste, AWindowWithoutThePingWhoseProgramHasBusyThreadsGivesTheClipboardBackAfterItsHold)
{
    ForeignTextField busy({.pings = ForeignTextField::Pings::none, .spinningThreads = 2});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(busy.waitForText("U1", 10s)) << busy.text();
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    // U2 waits for the hold of U1, U3 joins it or waits for its hold too.
    EXPECT_TRUE(busy.waitForText("U1 U2 U3", 2 * Platform::ClipboardLoan::holdTime + 10s)) << busy.text();
    TestSupport::saveScreenshot("pasted", busy.window());
    EXPECT_TRUE(usersTextsComeBack(Platform::ClipboardLoan::holdTime + 2s))
        << field->clipboardText().value_or("(nothing)");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
}

// A window without the ping whose program's first thread has exited while
// another handles its events, which leaves the first a zombie: the program
// runs on, and its paste, handled 2 s late, gets its utterances.
TEST_F(BusyApplicationPaste, AProgramWhoseFirstThreadHasExitedGetsItsUtterancesThoughItPastesLate)
{
    ForeignTextField late({.pasteReading = 2000ms,
                           .pings = ForeignTextField::Pings::none,
                           .eventsOnThread = true,
                           .firstThreadExits = true});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", "U3"});

    EXPECT_TRUE(late.waitForText("U1 U2 U3", 20s)) << late.text();
    TestSupport::saveScreenshot("pasted", late.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// A window without the ping whose paste the X server holds up, stopped for
// 2 s after the key (after the application's own 1.5 s) as a server kept
// from running on a loaded machine is: the application can take nothing from
// it meanwhile, so that time is not its running. Its text is pasted once, and
// the next utterance after it, with a key of its own.
TEST_F(BusyApplicationPaste, AWindowWhosePasteTheXServerHoldsUpGetsItsTextOnceAndTheNextAfterIt)
{
    if (!std::getenv("QEL_X_SERVER_PID"))
        GTEST_SKIP() << "needs the desktop of .ci/desktop.sh, which names its X server";
    ForeignTextField heldUp(
        {.pasteReading = 1500ms, .stopServerBeforeRead = 2000ms, .pings = ForeignTextField::Pings::none});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    EXPECT_TRUE(heldUp.waitForText("U1", 20s)) << heldUp.text();
    dictation.say("U2");
    dictation.stop();

    EXPECT_TRUE(heldUp.waitForText("U1 U2", 20s)) << heldUp.text();
    TestSupport::saveScreenshot("pasted", heldUp.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2");
    EXPECT_EQ(heldUp.keyPresses().size(), 2u);
    EXPECT_THAT(debugLog(), testing::Not(testing::HasSubstr("without reading")));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// A window that answers each ping half a second late, its events handled at
// once, runs meanwhile: the user's texts come back soon after its hold.
TEST_F(BusyApplicationPaste, AWindowAnsweringPingsLateGivesTheClipboardBackSoonAfterItsHold)
{
    ForeignTextField slow({.answerPingsAfter = 500ms});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !slow.keyPresses().empty(); }, 10s));
    EXPECT_TRUE(usersTextsComeBack(6s)) << field->clipboardText().value_or("(nothing)");
    EXPECT_TRUE(slow.waitForText("U1")) << slow.text();
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1");
}

// The user copies right before the first utterance is lent, while the main
// thread is busy: the utterances are pasted, and the copy is what comes back.
TEST_F(BusyApplicationPaste, TheUsersCopyRightBeforeAnUtteranceIsLentComesBack)
{
    ForeignTextField copying;
    ForeignTextField reading;
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    copying.startCopyingText("COPY1");
    // Busy: no event is handled.
    while (!copying.ownsClipboard())
        std::this_thread::sleep_for(5ms);
    dictation.say("U1");
    copying.waitUntilCopied();
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(reading.waitForText("U1 U2 U3", 20s)) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return field->clipboardText() == "COPY1" && field->selectionText() == usersSelection; }, 10s))
        << field->clipboardText().value_or("(nothing)");
}

// The user copies a few milliseconds before each utterance is lent, with a
// program that answers every request at once: every utterance is pasted at
// once, and every copy is what the clipboard holds once its loan is over.
TEST_F(BusyApplicationPaste, EachCopyMadeRightBeforeAnUtteranceIsLentComesBackAndNothingWaits)
{
    ForeignTextField reading;
    TestSupport::CopyingClient copying;
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    std::atomic<int> round = 0;
    std::atomic<std::chrono::steady_clock::time_point> transcribedAt;
    const auto report = dictation.pipeline().onTranscript;
    // Before the utterance goes to be pasted, and some milliseconds after its
    // transcription.
    dictation.pipeline().onTranscript = [&](const ProcessedResult& result, std::uint64_t recording) {
        report(result, recording);
        transcribedAt = std::chrono::steady_clock::now();
        copying.startCopying("COPY" + std::to_string(round), std::chrono::milliseconds(round % 7));
        copying.waitUntilCopied();
    };
    dictation.start();
    std::string pasted;
    for (; round < 20; ++round) {
        const std::string utterance = "U" + std::to_string(round);
        dictation.say(utterance);
        pasted += (pasted.empty() ? "" : " ") + utterance;
        ASSERT_TRUE(reading.waitForText(pasted, 20s)) << reading.text();
        EXPECT_LT(std::chrono::steady_clock::now() - transcribedAt.load(), 1s) << utterance;
        ASSERT_TRUE(keysHandled(reading));
        const std::string copy = "COPY" + std::to_string(round);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return field->clipboardText() == copy; }, 10s))
            << copy << ": " << field->clipboardText().value_or("(nothing)");
    }
    dictation.stop();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), pasted);
}

// The application handles its paste keys long after the reading limit: it has
// been sent one key, whose one read brings every utterance.
TEST_F(BusyApplicationPaste, AnApplicationReadingAfterTheLimitGetsEveryUtteranceWithItsOneKey)
{
    ForeignTextField late(36s);
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", "U3"});
    ASSERT_TRUE(dictation.waitUntilInserted(5s)) << "the utterances wait for no read";
    EXPECT_EQ(dictation.history(), "U1 U2 U3");

    ASSERT_TRUE(late.waitForText("U1 U2 U3", 60s)) << late.text();
    TestSupport::saveScreenshot("pasted", late.window());
    EXPECT_EQ(late.keyPresses().size(), 1u);
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
    EXPECT_THAT(debugLog(), testing::HasSubstr("The application did not read the pasted text within 30 s, so it "
                                               "stays on the clipboard in place of what was there before\n"));
}

// An application that answers pings but ignores its paste keys has handled
// each key without reading: every utterance gets a key of its own, none waits
// for a read that will not come, and the user's texts come back.
TEST_F(BusyApplicationPaste, AWindowIgnoringItsKeysHoldsNothingUpAndTheNextFieldGetsItsUtterances)
{
    ForeignTextField reading;
    ForeignTextField ignoring(std::nullopt);
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !ignoring.keyPresses().empty(); }));
    ASSERT_TRUE(keysHandled(ignoring));
    dictation.say("U2");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ignoring.keyPresses().size() == 2; })) << "a key of its own";
    EXPECT_TRUE(keysHandled(ignoring));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
    TestSupport::saveScreenshot("ignored", ignoring.window());

    focus(reading.window());
    dictation.say("U3");
    dictation.say("U4");
    dictation.stop();
    EXPECT_TRUE(reading.waitForText("U3 U4", 10s)) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3 U4");
    EXPECT_EQ(ignoring.text(), "");
    EXPECT_THAT(debugLog(), testing::HasSubstr(unreadLine("U1")));
    EXPECT_THAT(debugLog(), testing::HasSubstr(unreadLine(" U2")));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// A terminal pastes the primary selection, which the user has selected
// elsewhere, where its first utterance was lent: that utterance is not pasted,
// and the next ones are, each by a key of its own.
TEST_F(BusyApplicationPaste, AReaderPastingTheUsersSelectionInsteadStillGetsTheNextUtterances)
{
    ForeignTextField primary({.pastePrimaryFirst = true});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(primary.waitForText(usersSelection, 10s)) << primary.text();
    // The user speaks on once QEL has seen the key handled: an utterance that
    // comes before joins the text that was not pasted.
    ASSERT_TRUE(keysHandled(primary));
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(primary.waitForText(usersSelection + " U2 U3", 15s)) << primary.text();
    TestSupport::saveScreenshot("pasted", primary.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_THAT(debugLog(), testing::HasSubstr(unreadLine("U1")));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// An application stopped when its key comes asks for its text once it runs,
// its request stamped with the key's time, though the user has dictated into
// another window meanwhile: it gets its own text, and the other window its.
TEST_F(BusyApplicationPaste, AStoppedReaderGetsItsOwnTextThoughTheUserDictatedElsewhereMeanwhile)
{
    ForeignTextField other;
    ForeignTextField stopped({.stopBeforeRead = 2500ms});
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !stopped.keyPresses().empty(); }));
    focus(other.window());
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(other.waitForText("U2 U3", 15s)) << other.text();
    EXPECT_TRUE(stopped.waitForText("U1", 15s)) << stopped.text();
    TestSupport::saveScreenshot("pasted");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// A clipboard manager takes the clipboard with a copy of each text lent, as
// one that keeps what is copied does: the field gets every utterance, though
// it reads them from the manager, and the user's texts come back over its
// copies.
TEST_F(BusyApplicationPaste, AClipboardManagerKeepingEachLentTextLeavesTheUsersTextsToComeBack)
{
    TestSupport::CopyingClient keeping(TestSupport::CopyingClient::keepingClipboard);
    ForeignTextField reading;
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    EXPECT_EQ(keeping.nextKept(), "U1");
    ASSERT_TRUE(reading.waitForText("U1", 15s)) << reading.text();
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(reading.waitForText("U1 U2 U3", 20s)) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// The window pasted into closes and the window manager gives the focus to a
// window of its own: nothing is pasted there and the clipboard is left alone,
// until the user turns to a field.
TEST_F(BusyApplicationPaste, NothingIsPastedWhileTheFocusIsOnTheWindowManagersOwnWindow)
{
    ForeignTextField reading;
    auto closing = std::make_unique<ForeignTextField>();
    // With every other window minimized, the window manager has no other to
    // give the focus to.
    for (const xcb_window_t window : {field->window(), reading.window()})
        TestSupport::minimizeWindow(window);
    focus(closing->window());
    closing.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const std::optional<std::uint32_t> focused = Platform::focusWindow();
        return focused && !Platform::isApplicationWindow(*focused);
    }));

    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_THAT(debugLog(),
                testing::HasSubstr("Not pasting the text: no application's window would receive the paste key\n"));
    EXPECT_EQ(field->clipboardText(), usersText) << "the clipboard is left alone";

    focus(reading.window());
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();
    EXPECT_TRUE(reading.waitForText("U2 U3", 10s)) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// The user copies while a busy application has not handled its key: that key
// pastes the user's copy, which stays (or nothing, when the application asks
// for the clipboard as it was at its key, which the copy came after: the
// copy's owner refuses such a request), and the next utterance gets a key of
// its own once the first is handled, never joining the text it replaced.
TEST_F(BusyApplicationPaste, TheUsersCopyWhileAKeyIsUnhandledIsPastedOnceAndTheNextUtteranceAfterIt)
{
    ForeignTextField slow(3000ms);
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !slow.keyPresses().empty(); }));
    TestSupport::waitUntil([] { return false; }, 1s);
    field->copyText("COPIED");
    dictation.say("U2");
    dictation.stop();

    EXPECT_TRUE(TestSupport::waitUntil([&] { return slow.text() == "COPIED U2" || slow.text() == " U2"; }, 20s))
        << slow.text();
    TestSupport::saveScreenshot("pasted", slow.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2");
    EXPECT_TRUE(keysHandled(slow));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return field->clipboardText() == "COPIED" && field->selectionText() == usersSelection; }, 10s))
        << field->clipboardText().value_or("(nothing)");
}

// A window that has not shown it handled its key (it answers no ping) closes:
// its text is over, and the next utterances go where the user turns.
TEST_F(BusyApplicationPaste, AWindowClosedWithItsPasteUnreadHoldsNothingUp)
{
    auto closing = std::make_unique<ForeignTextField>(
        ForeignTextField::Options{.pasteReading = std::nullopt, .pings = ForeignTextField::Pings::ignored});
    ForeignTextField other(0ms);
    focus(closing->window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !closing->keyPresses().empty(); }));
    TestSupport::waitUntil([] { return false; }, 1500ms);
    closing.reset();
    focus(other.window());
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(other.waitForText("U2 U3", 10s)) << other.text();
    TestSupport::saveScreenshot("pasted", other.window());
    EXPECT_TRUE(dictation.waitUntilInserted(5s));
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}
