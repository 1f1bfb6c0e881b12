// Paste, the default way of inserting, into real terminal emulators from
// Debian: each must receive exactly the dictated text, and the user's
// clipboard and primary selection must come back afterwards.

#include "App/Insertion/PasteInserter.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"

#include "Dictation.h"
#include "InsertionTest.h"
#include "Support/Screenshot.h"
#include "Support/TerminalEmulator.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace QEL;
using TestSupport::TerminalEmulator;

namespace {

const std::string dictated = "Grüße aus Köln, café naïve façade, Ωmega 東京 🎉 done";

class TerminalPaste : public Testing::InsertionTest, public testing::WithParamInterface<TerminalEmulator::Program> {};
using StoppedTerminalPaste = Testing::InsertionTest;

std::string shownAsHex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
}

// Stops `process` for `time` (SIGSTOP) as its first request for a pasted text
// reaches this process, before the answer: as the scheduler may stop it in
// the middle of its read.
class StopAtFirstRead : public QAbstractNativeEventFilter {
public:
    StopAtFirstRead(pid_t process, std::chrono::milliseconds time)
        : process_(process), time_(time), forms_(Platform::X11Connection::shared().atom("TARGETS"))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~StopAtFirstRead() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        kill(process_, SIGCONT);
    }

    bool stopped() const { return stopped_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (stopped_ || eventType != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->target == forms_ || Platform::windowProcess(request->requestor) != process_)
            return false;
        stopped_ = true;
        kill(process_, SIGSTOP);
        QTimer::singleShot(time_, [process = process_] { kill(process, SIGCONT); });
        return false;
    }

private:
    pid_t process_;
    std::chrono::milliseconds time_;
    xcb_atom_t forms_;
    bool stopped_ = false;
};

} // namespace

TEST_P(TerminalPaste, TheTerminalReceivesTheExactTextAndTheUsersSelectionsComeBack)
{
    field->copySample();
    field->selectText("selected by the user");
    const TerminalEmulator terminal(GetParam());
    PasteInserter inserter;
    TestSupport::runOnWorkerThread([&] { inserter.insert(dictated); });

    EXPECT_TRUE(terminal.waitForReceived(dictated))
        << "received: " << shownAsHex(terminal.received()) << "\nexpected: " << shownAsHex(dictated);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->clipboardHolds(TestSupport::sampleClipboard()); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->selectionText() == "selected by the user"; }));
    TestSupport::saveScreenshot("pasted");
}

INSTANTIATE_TEST_SUITE_P(DebianTerminals, TerminalPaste,
                         testing::Values(TerminalEmulator::Program::xterm, TerminalEmulator::Program::gnomeTerminal,
                                         TerminalEmulator::Program::kitty),
                         [](const auto& info) {
                             std::string name = TerminalEmulator::name(info.param);
                             std::erase(name, '-');
                             return name;
                         });

// gnome-terminal stopped at its first read of a recording's first utterance:
// the next utterances wait until it has run and read it, and arrive whole.
TEST_F(StoppedTerminalPaste, AGnomeTerminalStoppedAtItsFirstReadGetsEveryUtterance)
{
    field->copyText("USERCLIP");
    const TerminalEmulator terminal(TerminalEmulator::Program::gnomeTerminal);
    StopAtFirstRead stop(terminal.processId(), std::chrono::milliseconds(2500));
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", "U3"});

    EXPECT_TRUE(terminal.waitForReceived("U1 U2 U3")) << "received: " << shownAsHex(terminal.received());
    TestSupport::saveScreenshot("pasted");
    EXPECT_TRUE(stop.stopped());
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->clipboardText() == "USERCLIP"; }));
}

// gnome-terminal activated while stopped: its top-level window has the focus
// until it runs and moves the focus to a window of its own inside, so that an
// utterance transcribed before that and one after go to two windows of its
// application window, and arrive a space apart, as in the history.
TEST_F(StoppedTerminalPaste, AGnomeTerminalActivatedWhileStoppedGetsItsUtterancesASpaceApart)
{
    field->copyText("USERCLIP");
    const TerminalEmulator terminal(TerminalEmulator::Program::gnomeTerminal);
    const std::optional<std::uint32_t> terminalWindow = Platform::activeWindow();
    ASSERT_TRUE(terminalWindow);
    TestSupport::activateWindow(field->window());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == field->window(); }));
    kill(terminal.processId(), SIGSTOP);
    TestSupport::activateWindow(*terminalWindow);
    std::optional<std::uint32_t> focusedWhileStopped;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        focusedWhileStopped = Platform::focusWindow();
        return focusedWhileStopped && Platform::sameApplicationWindow(*focusedWhileStopped, *terminalWindow);
    }));
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    ASSERT_TRUE(dictation.pipeline().waitUntilIdle(std::chrono::seconds(15)));
    kill(terminal.processId(), SIGCONT);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() != focusedWhileStopped; }))
        << "gnome-terminal keeps the focus on its top-level window";
    dictation.say("U2");
    dictation.stop();

    EXPECT_TRUE(terminal.waitForReceived("U1 U2")) << "received: " << shownAsHex(terminal.received());
    TestSupport::saveScreenshot("pasted");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->clipboardText() == "USERCLIP"; }));
}

// Stops `process` (SIGSTOP) as QEL first lends the clipboard, so that the
// paste key comes while it is stopped, and continues it `time` later, after
// calling `meanwhile`.
class StopWhenLent {
public:
    StopWhenLent(
        pid_t process, std::chrono::milliseconds time, std::function<void()> meanwhile = [] {})
    {
        QObject::connect(
            QGuiApplication::clipboard(), &QClipboard::changed, &connection_, [=, this](QClipboard::Mode mode) {
                if (stopped_ || mode != QClipboard::Clipboard || !QGuiApplication::clipboard()->ownsClipboard())
                    return;
                stopped_ = true;
                kill(process, SIGSTOP);
                QTimer::singleShot(time, &connection_, [=] {
                    meanwhile();
                    kill(process, SIGCONT);
                });
            });
    }

private:
    QObject connection_;
    bool stopped_ = false;
};

// xterm answers no ping: stopped for four seconds when its key comes, it
// shows no sign of having handled it, and pastes its own text once it runs.
TEST_F(StoppedTerminalPaste, AnXtermStoppedWhenItsKeyComesPastesItsOwnTextOnceItRuns)
{
    field->copyText("USERCLIP");
    field->selectText("USERPRIMARY");
    const TerminalEmulator terminal(TerminalEmulator::Program::xterm);
    const StopWhenLent stop(terminal.processId(), std::chrono::milliseconds(4000));
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.record({"U1", "U2", "U3"});

    EXPECT_TRUE(terminal.waitForReceived("U1 U2 U3")) << "received: " << shownAsHex(terminal.received());
    TestSupport::saveScreenshot("pasted");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return field->clipboardText() == "USERCLIP" && field->selectionText() == "USERPRIMARY"; }));
}

// The user selects a word elsewhere while xterm is stopped: its key pastes that
// word, as xterm's Shift+Insert does, or nothing, since xterm asks for the
// selection as of its key, which came before the user's. Either shows only in
// its process going back to waiting without asking QEL. The next utterances
// get keys of their own and arrive.
TEST_F(StoppedTerminalPaste, AnXtermPastingTheUsersWordInsteadStillGetsTheNextUtterances)
{
    field->copyText("USERCLIP");
    field->selectText("USERPRIMARY");
    const TerminalEmulator terminal(TerminalEmulator::Program::xterm);
    const StopWhenLent stop(terminal.processId(), std::chrono::milliseconds(2000), [&] { field->selectText("WORD"); });
    Testing::Dictation dictation(std::make_shared<PasteInserter>());
    dictation.start();
    dictation.say("U1");
    const std::string unread = "without reading the pasted text, so it was not pasted (the history has it): 'U1'";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return debugLog().find(unread) != std::string::npos; }))
        << "received: " << shownAsHex(terminal.received());
    dictation.say("U2");
    dictation.say("U3");
    dictation.stop();

    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return terminal.received() == "WORD U2 U3" || terminal.received() == " U2 U3";
    })) << "received: "
        << shownAsHex(terminal.received());
    TestSupport::saveScreenshot("pasted");
    ASSERT_TRUE(dictation.waitUntilInserted());
    EXPECT_EQ(dictation.history(), "U1 U2 U3");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return field->clipboardText() == "USERCLIP" && field->selectionText() == "WORD"; }));
}
