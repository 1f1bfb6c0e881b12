// Utterances that wait for their window's last paste, while the user's
// clipboard and primary selection hold texts of their own: each goes to the
// window that had the keyboard focus when it was transcribed, or, once the
// user has turned to another window, nowhere (the history and the log keep
// it); those waiting for one window go together with its next key, so that
// none falls more than one hold behind, however fast recordings come; and
// waiting costs no processor time.

#include "App/Insertion/DesktopCommandEffects.h"
#include "App/Insertion/PasteInserter.h"
#include "Platform/Clipboard/ClipboardLoan.h"

#include "Dictation.h"
#include "Support/Screenshot.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"
#include "UsersTextsPasteTest.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

using namespace QEL;
using namespace std::chrono_literals;
using TestSupport::ForeignTextField;

namespace {

class WaitingUtterances : public Testing::UsersTextsPasteTest {
protected:
    // The texts the log names as pasted nowhere, their window having lost the
    // focus, one after the other.
    std::string textsPastedNowhere() const
    {
        const std::string opening = "Not pasting the text: the window it was said into no longer has the keyboard "
                                    "focus, so it went nowhere (the history has it): '";
        std::istringstream lines(debugLog());
        std::string texts;
        for (std::string line; std::getline(lines, line);)
            if (const std::size_t at = line.find(opening); at != std::string::npos && line.ends_with("'"))
                texts += line.substr(at + opening.size(), line.size() - at - opening.size() - 1);
        return texts;
    }

    // Runs this thread's event loop for `time`, sleeping while no event comes.
    static void runEventLoop(std::chrono::milliseconds time)
    {
        QEventLoop loop;
        QTimer::singleShot(time, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The processor time of this process, every thread's, so far.
    static std::chrono::nanoseconds processorTime()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    static std::shared_ptr<DesktopCommandEffects> commands()
    {
        return std::make_shared<DesktopCommandEffects>([] {});
    }
};

// How the utterances are dictated, and what they come to.
struct Dictating {
    const char* name;
    bool recordingEach;
    const char* firstThree; // as the field shows them
    const char* lastThree;  // as the log names them
};

void PrintTo(const Dictating& dictating, std::ostream* out)
{
    *out << dictating.name;
}

class UtterancesWaitingForAWindow : public WaitingUtterances, public testing::WithParamInterface<Dictating> {};

} // namespace

// The user turns to another program's window while the last three utterances
// wait for the hold of the first window's paste: that window keeps what it
// had, the other receives nothing.
TEST_P(UtterancesWaitingForAWindow, GoNowhereOnceTheUserHasTurnedToAnotherWindow)
{
    const Dictating dictating = GetParam();
    ForeignTextField saidInto;
    ForeignTextField turnedTo;
    focus(saidInto.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    const auto say = [&](const char* text) {
        if (dictating.recordingEach)
            dictation.record({text});
        else
            dictation.say(text);
    };
    if (!dictating.recordingEach)
        dictation.start();
    say("U1");
    ASSERT_TRUE(saidInto.waitForText("U1", 15s)) << saidInto.text();
    // These wait until the hold of U1's paste has passed.
    say("U2");
    say("U3");
    ASSERT_TRUE(saidInto.waitForText(dictating.firstThree, 15s)) << saidInto.text();
    say("U4");
    say("U5");
    say("U6");
    // Transcribed while the first window has the focus.
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(15s));
    focus(turnedTo.window());
    if (!dictating.recordingEach)
        dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());
    TestSupport::saveScreenshot("turned");

    EXPECT_EQ(saidInto.text(), dictating.firstThree);
    EXPECT_EQ(turnedTo.text(), "");
    EXPECT_TRUE(turnedTo.keyPresses().empty());
    EXPECT_EQ(textsPastedNowhere(), dictating.lastThree);
    if (!dictating.recordingEach)
        EXPECT_EQ(dictation.history(), "U1 U2 U3 U4 U5 U6");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Dictations, UtterancesWaitingForAWindow,
                         testing::Values(Dictating{"InOneRecording", false, "U1 U2 U3", " U4 U5 U6"},
                                         Dictating{"ARecordingEach", true, "U1U2U3", "U4U5U6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user glances at another window and comes back while the utterances
// after the first wait: they join its text, which the application, busy at
// its paste key, has not read yet, or, once it has read it, wait for its hold,
// which the application, stopped meanwhile, cannot end before the user is
// back. Either way the first window gets them all once and in order, and the
// other window nothing.
class AGlanceAtAnotherWindow : public WaitingUtterances, public testing::WithParamInterface<bool> {};

TEST_P(AGlanceAtAnotherWindow, WhileUtterancesWaitLosesNothing)
{
    const bool readFirst = GetParam();
    ForeignTextField saidInto(readFirst ? 0ms : 4000ms);
    ForeignTextField glancedAt;
    focus(saidInto.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    if (readFirst)
        ASSERT_TRUE(saidInto.waitForText("U1", 15s)) << saidInto.text();
    else
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !saidInto.keyPresses().empty(); }));
    for (const char* text : {"U2", "U3", "U4", "U5", "U6"})
        dictation.say(text);
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(15s));
    if (readFirst)
        saidInto.stop();
    focus(glancedAt.window());
    TestSupport::saveScreenshot("glanced");
    TestSupport::waitUntil([] { return false; }, 500ms);
    focus(saidInto.window());
    if (readFirst)
        saidInto.resume();
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_TRUE(saidInto.waitForText("U1 U2 U3 U4 U5 U6", 15s)) << saidInto.text();
    TestSupport::saveScreenshot("back", saidInto.window());
    EXPECT_EQ(dictation.history(), "U1 U2 U3 U4 U5 U6");
    EXPECT_EQ(glancedAt.text(), "");
    EXPECT_TRUE(glancedAt.keyPresses().empty());
    EXPECT_EQ(textsPastedNowhere(), "");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Waits, AGlanceAtAnotherWindow, testing::Bool(),
                         [](const auto& info) { return info.param ? "ForTheHold" : "JoiningAnUnreadText"; });

// While utterances wait for the first window, the user turns to another and
// dictates there: that one goes there at once, without waiting for the first
// window's turn, and what waited for the first goes nowhere.
TEST_F(WaitingUtterances, DictatingIntoAnotherWindowWhileUtterancesWaitIsNotHeldUp)
{
    // Stopped in the middle of its paste, after a first read: the utterance
    // after the first cannot join it, and waits.
    ForeignTextField stopped(0ms, ForeignTextField::SecondRead{8s, true});
    ForeignTextField turnedTo;
    focus(stopped.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !stopped.reads().empty(); }));
    dictation.say("U2");
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(15s));
    focus(turnedTo.window());
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(turnedTo.waitForText("U3", 10s)) << turnedTo.text();
    TestSupport::saveScreenshot("turned", turnedTo.window());
    EXPECT_EQ(textsPastedNowhere(), " U2");
    EXPECT_TRUE(stopped.waitForText("U1", 20s)) << stopped.text();
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// The user turns to another window right after the first text is lent, before
// its key: the key goes to neither window, and neither do the utterances
// after it, said into the first.
TEST_F(WaitingUtterances, APasteWhoseWindowLosesTheFocusBeforeItsKeyGoesNowhere)
{
    ForeignTextField left(0ms);
    ForeignTextField turnedTo(0ms);
    focus(left.window());
    bool turned = false;
    QObject connection;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &connection, [&](QClipboard::Mode mode) {
        if (turned || mode != QClipboard::Clipboard || !QGuiApplication::clipboard()->ownsClipboard())
            return;
        turned = true;
        TestSupport::activateWindow(turnedTo.window());
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (Platform::focusWindow() != turnedTo.window() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    });
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", "U3"});
    // Transcribed before the first is lent, which needs this thread.
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(15s));

    ASSERT_TRUE(dictation.waitUntilInserted());
    TestSupport::saveScreenshot("turned");
    EXPECT_TRUE(turned);
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_EQ(textsPastedNowhere(), "U1 U2 U3");
    for (ForeignTextField* window : {&left, &turnedTo}) {
        EXPECT_EQ(window->text(), "");
        EXPECT_TRUE(window->keyPresses().empty());
    }
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// "new line" waits until the application busy at its paste key has read the
// text; the user turns to another window meanwhile: the key reaches neither.
TEST_F(WaitingUtterances, AVoiceCommandNeverPressesItsKeyInTheWindowTurnedTo)
{
    ForeignTextField busy(2000ms);
    ForeignTextField turnedTo;
    focus(busy.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>(), commands());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !busy.keyPresses().empty(); }));
    dictation.say("new line");
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(15s));
    focus(turnedTo.window());
    dictation.stop();
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_TRUE(busy.waitForText("U1", 15s)) << busy.text();
    TestSupport::saveScreenshot("turned");
    EXPECT_EQ(busy.keyPresses().size(), 1u) << "the paste key alone";
    EXPECT_TRUE(turnedTo.keyPresses().empty());
    EXPECT_THAT(debugLog(), testing::HasSubstr("Not pressing the key " + HotKey::description(Key::returnKey) +
                                               ": the window the command was said into no longer has the keyboard "
                                               "focus\n"));
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// Recordings 1.5 s apart, each shorter than the hold of the paste before it:
// the texts waiting for the field go together with its next key, so none is
// pasted later than one hold and the time between two recordings after its
// transcription.
TEST_F(WaitingUtterances, RecordingsComingFasterThanTheHoldNeverFallMoreThanOneHoldBehind)
{
    ForeignTextField reading;
    focus(reading.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    const std::vector<std::string> utterances{"U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8"};
    std::map<std::string, std::chrono::steady_clock::time_point> pastedAt;
    const auto notePastes = [&] {
        const std::string text = reading.text();
        for (const std::string& utterance : utterances)
            if (!pastedAt.contains(utterance) && text.find(utterance) != std::string::npos)
                pastedAt[utterance] = std::chrono::steady_clock::now();
        return pastedAt.size() == utterances.size();
    };
    constexpr auto apart = 1500ms;
    for (const std::string& utterance : utterances) {
        dictation.record({utterance.c_str()});
        TestSupport::waitUntil(notePastes, apart);
    }
    EXPECT_TRUE(TestSupport::waitUntil(notePastes, 30s)) << reading.text();
    TestSupport::saveScreenshot("pasted", reading.window());
    ASSERT_TRUE(dictation.waitUntilInserted());

    EXPECT_EQ(reading.text(), "U1U2U3U4U5U6U7U8") << "recordings are not spaced apart";
    for (const std::string& utterance : utterances) {
        const std::optional<std::chrono::steady_clock::time_point> transcribed = dictation.transcribedAt(utterance);
        ASSERT_TRUE(transcribed && pastedAt.contains(utterance)) << utterance;
        EXPECT_LE(pastedAt[utterance] - *transcribed, Platform::ClipboardLoan::holdTime + apart) << utterance;
    }
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

// The application is stopped for ten seconds, before or after it has read its
// paste, while "new line" waits for that read or follows it: nothing of this
// program runs meanwhile, and the key reaches the application after its text.
class AStoppedApplication : public WaitingUtterances, public testing::WithParamInterface<bool> {};

TEST_P(AStoppedApplication, CostsACommandWaitingForItNoProcessorTime)
{
    constexpr auto stoppedFor = 10s;
    const bool stoppedBeforeItsRead = GetParam();
    ForeignTextField stopping(stoppedBeforeItsRead ? ForeignTextField::Options{.stopBeforeRead = stoppedFor}
                                                   : ForeignTextField::Options{});
    focus(stopping.window());
    Testing::Dictation dictation(std::make_shared<PasteInserter>(), commands());
    dictation.start();
    dictation.say("U1");
    if (stoppedBeforeItsRead) {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !stopping.keyPresses().empty(); }));
    } else {
        ASSERT_TRUE(stopping.waitForText("U1", 15s)) << stopping.text();
        // Long enough for this program to see that the reading has ended.
        TestSupport::waitUntil([] { return false; }, 1s);
        stopping.stop();
    }
    dictation.say("new line");
    dictation.stop();
    const std::chrono::nanoseconds before = processorTime();
    runEventLoop(stoppedFor);
    const std::chrono::nanoseconds used = processorTime() - before;
    if (!stoppedBeforeItsRead)
        stopping.resume();

    EXPECT_TRUE(stopping.waitForText("U1\n", 15s)) << stopping.text();
    TestSupport::saveScreenshot("pasted", stopping.window());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_LT(used, 500ms) << std::chrono::duration<double>(used).count() << " s";
    EXPECT_TRUE(usersTextsComeBack()) << field->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Stops, AStoppedApplication, testing::Bool(),
                         [](const auto& info) { return info.param ? "BeforeItsRead" : "AfterItsRead"; });
