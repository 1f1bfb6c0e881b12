#include "Platform/Clipboard/ClipboardLoan.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Platform/Input/SyntheticKeyboard.h"
#include "Support/CopyingClient.h"
#include "Support/DesktopTest.h"
#include "Support/SampleClipboard.h"
#include "Support/TestWindow.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <X11/keysym.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

using Platform::ClipboardLoan;
using TestSupport::ClipboardContents;
using TestSupport::ForeignTextField;
using When = Platform::ClipboardLoan::WhenEmptyBefore;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds noDelay{0};

ClipboardContents asPairs(const std::vector<Platform::ClipboardItem>& items)
{
    ClipboardContents pairs;
    for (const auto& item : items)
        pairs.emplace_back(item.type, item.data);
    return pairs;
}

// Lets queued main-thread work run: long enough for a reading to end and a
// give-back that has decided to do nothing.
void settle()
{
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(800));
}

// How often lent() lends while other applications copy just then.
constexpr int lendAttempts = 5;

// Lends as a paste does: once more, after this thread has handled its events,
// while another application has just copied, whose copy Qt can read whole
// only once it has taken that in.
ClipboardLoan lent(const std::string& text,
                   std::initializer_list<Platform::Selection> selections = {Platform::Selection::clipboard},
                   Platform::PasteTarget target = {})
{
    for (int attempt = 1;; ++attempt) {
        try {
            return ClipboardLoan(text, selections, target);
        } catch (const Platform::SelectionChanging&) {
            if (attempt == lendAttempts)
                throw;
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(5));
        }
    }
}

Platform::PasteTarget targetOf(const ForeignTextField& field)
{
    return {field.window(), Platform::windowProcess(field.window())};
}

// As a paste does it, but for the key: that goes out once the loan expects
// it.
void pasteKeyIsOut(const ClipboardLoan& loan, When whenEmpty = When::clear)
{
    loan.expectPaste();
    loan.giveBack(noDelay, whenEmpty);
}

// As a paste does it, the key included: Control+V into `target`, which is
// given the keyboard focus first.
void pressPasteKey(const ClipboardLoan& loan, const ForeignTextField& target)
{
    TestSupport::activateWindow(target.window());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Platform::focusWindow() == target.window(); }));
    loan.expectPaste();
    Platform::SyntheticKeyboard keyboard;
    keyboard.keepToFocusWindow(target.window());
    const xcb_keysym_t control = XK_Control_L;
    keyboard.press(XK_v, std::span(&control, 1));
    loan.giveBack(noDelay, When::clear);
}

// An application on a connection of its own that does each step of a paste
// when the test says, as a real one may interleave them: answer a ping, ask
// for a form of the clipboard, take the answer.
class ScriptedReader {
public:
    ScriptedReader() : window_(xcb_generate_id(connection_.raw()))
    {
        xcb_create_window(connection_.raw(), XCB_COPY_FROM_PARENT, window_, connection_.root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t ping = connection_.atom("_NET_WM_PING");
        xcb_change_property(connection_.raw(), XCB_PROP_MODE_REPLACE, window_, connection_.atom("WM_PROTOCOLS"),
                            XCB_ATOM_ATOM, 32, 1, &ping);
        connection_.sync();
    }

    Platform::PasteTarget target() const { return {window_, getpid()}; }

    // Waits for the next ping and answers it.
    bool answerPing()
    {
        const Event ping = next([&](const xcb_generic_event_t& event) { return isPing(event); });
        if (ping)
            answer(*reinterpret_cast<const xcb_client_message_event_t*>(ping.get()));
        return ping != nullptr;
    }

    // Answers the pings that come for `time`, as an application whose event
    // loop runs does.
    void answerPingsFor(std::chrono::milliseconds time)
    {
        TestSupport::waitUntil(
            [&] {
                answerPings();
                return false;
            },
            time);
    }

    // Answers the pings that come until no loan for it is out, as an
    // application that goes on running after its paste; false when one still
    // is after 10 s.
    bool runUntilItsLoanIsOver()
    {
        return TestSupport::waitUntil(
            [&] {
                answerPings();
                return !ClipboardLoan::notOverFor(target());
            },
            10s);
    }

    // Answers the pings that have come, as an event loop that runs does.
    void answerPings()
    {
        take();
        for (auto event = events_.begin(); event != events_.end();)
            if (isPing(**event)) {
                answer(*reinterpret_cast<const xcb_client_message_event_t*>(event->get()));
                event = events_.erase(event);
            } else {
                ++event;
            }
    }

    // Asks for the clipboard in the form `target`, not waiting for the answer.
    void ask(std::string_view target)
    {
        xcb_convert_selection(connection_.raw(), window_, connection_.atom("CLIPBOARD"), connection_.atom(target),
                              connection_.atom(target), XCB_CURRENT_TIME);
        connection_.flush();
    }

    // The answer to asking for the clipboard in the form `target`.
    std::optional<std::string> answerTo(std::string_view target)
    {
        const xcb_atom_t form = connection_.atom(target);
        const Event notice = next([&](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t&>(event).target == form;
        });
        if (!notice || reinterpret_cast<const xcb_selection_notify_event_t*>(notice.get())->property == XCB_NONE)
            return std::nullopt;
        const auto value =
            connection_.reply(xcb_get_property_reply, xcb_get_property(connection_.raw(), 1, window_, form,
                                                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16));
        if (!value)
            return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
    }

private:
    using Event = Platform::X11Owned<xcb_generic_event_t>;

    bool isPing(const xcb_generic_event_t& event)
    {
        return (event.response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
               reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0] ==
                   connection_.atom("_NET_WM_PING");
    }

    // As applications answer: the ping itself, sent back to the root.
    void answer(xcb_client_message_event_t ping)
    {
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.window = connection_.root();
        xcb_send_event(connection_.raw(), 0, connection_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ping));
        connection_.sync();
    }

    void take()
    {
        while (Event event = connection_.pollForEvent())
            events_.push_back(std::move(event));
    }

    // The first event `wanted` takes, waited for; the others stay.
    Event next(const std::function<bool(const xcb_generic_event_t&)>& wanted)
    {
        Event found;
        TestSupport::waitUntil(
            [&] {
                take();
                const auto match =
                    std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return wanted(*e); });
                if (match == events_.end())
                    return false;
                found = std::move(*match);
                events_.erase(match);
                return true;
            },
            10s);
        return found;
    }

    Platform::X11Connection connection_;
    const xcb_window_t window_;
    std::deque<Event> events_;
};

bool isOverWithin(const ClipboardLoan& loan, std::chrono::milliseconds limit)
{
    bool over = false;
    TestSupport::runOnWorkerThread([&] { over = loan.waitUntilOver(limit); });
    return over;
}

struct ClipboardLoanTest : TestSupport::DesktopTest {
    std::optional<ForeignTextField> user;

    void SetUp() override
    {
        DesktopTest::SetUp();
        user.emplace();
        user->copySample();
    }

    bool usersContentsComeBack()
    {
        return TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); });
    }
};

} // namespace

TEST_F(ClipboardLoanTest, EveryFormAnotherApplicationOfferedComesBackAfterThePaste)
{
    EXPECT_EQ(asPairs(Platform::clipboardContents()), TestSupport::sampleClipboard());

    const ClipboardLoan loan = lent("dictated words");
    pasteKeyIsOut(loan);
    EXPECT_EQ(user->clipboardText(), "dictated words"); // with no target told, reading it is the paste
    EXPECT_TRUE(isOverWithin(loan, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack()) << "the text, the image and the private bytes are all back";
}

TEST_F(ClipboardLoanTest, TheUsersContentsWaitUntilTheApplicationPastedIntoHasReadTheText)
{
    // The user's application reads every text copied, as a clipboard manager
    // does; that is no paste.
    user->watchClipboard();
    ForeignTextField pastedInto(1500ms); // busy when its key comes
    const ClipboardLoan loan = lent("read late", {Platform::Selection::clipboard}, targetOf(pastedInto));
    pressPasteKey(loan, pastedInto);
    EXPECT_FALSE(isOverWithin(loan, 600ms));
    EXPECT_EQ(user->clipboardText(), "read late");

    EXPECT_TRUE(pastedInto.waitForText("read late"));
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(usersContentsComeBack());
}

// A process stopped in the middle of its paste, between two reads, asks again
// once it runs, its request stamped with its key's time: it gets its own text
// again, though a later loan for another application has come meanwhile, and
// only then do the user's contents come back.
TEST_F(ClipboardLoanTest, AnApplicationStoppedBetweenItsReadsGetsItsTextAgainWhenItRuns)
{
    ForeignTextField other(1000ms);
    ForeignTextField stopped(0ms, ForeignTextField::SecondRead{2s, true});
    const ClipboardLoan first = lent("first text", {Platform::Selection::clipboard}, targetOf(stopped));
    pressPasteKey(first, stopped);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !stopped.reads().empty(); }));
    const ClipboardLoan second = lent("second text", {Platform::Selection::clipboard}, targetOf(other));
    pressPasteKey(second, other);
    EXPECT_EQ(user->clipboardText(), "second text") << "others see the newest text";

    EXPECT_TRUE(stopped.waitForText("first text")) << stopped.text();
    EXPECT_THAT(stopped.reads(), testing::ElementsAre("first text", "first text"));
    EXPECT_TRUE(other.waitForText("second text")) << other.text();
    EXPECT_TRUE(isOverWithin(first, 10s));
    EXPECT_TRUE(isOverWithin(second, 10s));
    EXPECT_TRUE(usersContentsComeBack());
}

TEST_F(ClipboardLoanTest, AnUnreadTextTakesMoreUntilItIsRead)
{
    ForeignTextField pastedInto(1000ms);
    const Platform::PasteTarget target = targetOf(pastedInto);
    const ClipboardLoan loan = lent("Dana called", {Platform::Selection::clipboard}, target);
    pressPasteKey(loan, pastedInto);
    ASSERT_TRUE(ClipboardLoan::notOverFor(target));
    EXPECT_FALSE(ClipboardLoan::notOverFor(targetOf(*user)));
    EXPECT_FALSE(loan.append(" elsewhere", {user->window(), target.process})) << "another window of it";
    EXPECT_TRUE(loan.append(" at noon", target));

    EXPECT_TRUE(pastedInto.waitForText("Dana called at noon")) << pastedInto.text();
    EXPECT_FALSE(loan.append(" too late", target));
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_FALSE(ClipboardLoan::notOverFor(target));
}

// An application that has not asked for the text once the hold has passed
// ignored its key, or pasted something else: the loan is over, says so, and
// takes no more text.
TEST_F(ClipboardLoanTest, ATextNotAskedForWithinTheHoldEndsItsLoanUnread)
{
    ForeignTextField ignoring(std::nullopt);
    const Platform::PasteTarget target = targetOf(ignoring);
    const ClipboardLoan loan = lent("not wanted", {Platform::Selection::clipboard}, target);
    std::vector<std::string> unread;
    loan.whenOverUnread([&](const std::string& text) { unread.push_back(text); });
    pressPasteKey(loan, ignoring);
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_THAT(unread, testing::ElementsAre("not wanted"));
    EXPECT_FALSE(loan.append(" more", target));
    EXPECT_TRUE(usersContentsComeBack());
}

// An application that asks for something else before the text (here its
// forms) and is then stopped has not finished with its key, though it
// answered a ping of a round begun before that request.
TEST_F(ClipboardLoanTest, AnApplicationStoppedAfterAskingForTheFormsGetsTheTextWhenItRuns)
{
    ScriptedReader reader;
    const ClipboardLoan loan = lent("read after a stop", {Platform::Selection::clipboard}, reader.target());
    std::vector<std::string> unread;
    loan.whenOverUnread([&](const std::string& text) { unread.push_back(text); });
    pasteKeyIsOut(loan);
    // The round of pings sent with the loan, then two of the next: the third
    // comes in with its request for the forms.
    for (int ping = 0; ping < 5; ++ping)
        ASSERT_TRUE(reader.answerPing());
    reader.ask("TARGETS");
    ASSERT_TRUE(reader.answerPing());
    ASSERT_TRUE(reader.answerTo("TARGETS"));
    settle(); // stopped

    reader.ask("UTF8_STRING");
    EXPECT_EQ(reader.answerTo("UTF8_STRING"), "read after a stop");
    EXPECT_TRUE(reader.runUntilItsLoanIsOver());
    EXPECT_THAT(unread, testing::IsEmpty());
    EXPECT_TRUE(usersContentsComeBack());
}

// Nothing tells when an application has finished with its key: a browser's
// page pastes in a process of its own, late when it is busy. The text stays
// lent for the hold time after the key, counted while the application runs:
// time it is stopped (answers no ping) does not count.
TEST_F(ClipboardLoanTest, TheTextIsHeldForItsApplicationWhileItRunsAfterItsKey)
{
    ScriptedReader reader;
    const ClipboardLoan loan = lent("asked late", {Platform::Selection::clipboard}, reader.target());
    std::vector<std::string> unread;
    loan.whenOverUnread([&](const std::string& text) { unread.push_back(text); });
    pasteKeyIsOut(loan);
    reader.answerPingsFor(1s);
    settle(); // stopped
    TestSupport::waitUntil([] { return false; }, ClipboardLoan::holdTime);
    ASSERT_TRUE(ClipboardLoan::notOverFor(reader.target())) << "the time it was stopped does not count";
    reader.answerPingsFor(ClipboardLoan::holdTime - 1s - 300ms);

    reader.ask("UTF8_STRING");
    EXPECT_EQ(reader.answerTo("UTF8_STRING"), "asked late");
    EXPECT_TRUE(reader.runUntilItsLoanIsOver());
    EXPECT_THAT(unread, testing::IsEmpty());
    EXPECT_TRUE(usersContentsComeBack());
}

// A ping's answer comes in while this thread stops watching another loan's
// window, whose request takes it in from the connection: it is read all the
// same, though nothing more comes in on the connection to tell of it.
TEST_F(ClipboardLoanTest, APingAnswerTakenInAsAnotherLoanEndsIsRead)
{
    ScriptedReader reader;
    ScriptedReader silent; // whose loan waits for no answer
    const ClipboardLoan loan = lent("lent", {Platform::Selection::clipboard}, reader.target());
    pasteKeyIsOut(loan);
    const ClipboardLoan ending = lent(" ending", {Platform::Selection::clipboard}, silent.target());
    TestSupport::waitUntil([] { return false; }, 100ms); // the events so far are handled
    ASSERT_TRUE(reader.answerPing());
    std::this_thread::sleep_for(200ms); // the answer arrives, unread
    ending.giveBackNow();
    EXPECT_TRUE(reader.runUntilItsLoanIsOver());
}

// A window that lists the ping but never answers it has not shown that it
// handled its key: only its closing ends the loan.
TEST_F(ClipboardLoanTest, AClosedWindowEndsItsLoanAndTheUsersContentsComeBack)
{
    auto pastedInto = std::make_unique<ForeignTextField>(
        ForeignTextField::Options{.pasteReading = std::nullopt, .pings = ForeignTextField::Pings::ignored});
    const ClipboardLoan loan = lent("never read", {Platform::Selection::clipboard}, targetOf(*pastedInto));
    pressPasteKey(loan, *pastedInto);
    settle();
    EXPECT_EQ(user->clipboardText(), "never read") << "a paste key handled late pastes no saved contents";
    pastedInto.reset();
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(usersContentsComeBack());
}

// The user copies while the application is busy with its key: the copy
// stays, the loan takes no more text, and it is over once the key is handled,
// which pastes the copy (or nothing, when the application asks for the
// clipboard as it was at its key, before the copy).
TEST_F(ClipboardLoanTest, NothingWaitsForATextThatTheUserHasReplaced)
{
    ForeignTextField pastedInto(1000ms);
    const Platform::PasteTarget target = targetOf(pastedInto);
    const ClipboardLoan loan = lent("replaced", {Platform::Selection::clipboard}, target);
    pressPasteKey(loan, pastedInto);
    user->copyText("copied meanwhile");
    settle();
    EXPECT_FALSE(loan.append(" more", target)) << "its key pastes the user's copy";
    EXPECT_TRUE(isOverWithin(loan, TestSupport::defaultWaitLimit));
    EXPECT_THAT(pastedInto.text(), testing::AnyOf("copied meanwhile", ""));
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_F(ClipboardLoanTest, AWaitForTheLoanToEndEndsWhenStopped)
{
    const ClipboardLoan loan = lent("never read");
    std::stop_source stopping;
    QTimer::singleShot(std::chrono::milliseconds(100), [&] { stopping.request_stop(); });
    bool over = true;
    TestSupport::runOnWorkerThread(
        [&] { over = loan.waitUntilOver(TestSupport::defaultWaitLimit, stopping.get_token()); });
    EXPECT_FALSE(over);
    loan.giveBackNow();
}

// The user copies while this thread is busy, as it may be when an utterance
// comes: Qt has not taken the copy in when the text is lent, and its time is
// older than the copy's. The text is lent all the same, and the copy is what
// comes back.
TEST_F(ClipboardLoanTest, ACopyThisThreadHasNotTakenInWhenTheTextIsLentComesBack)
{
    ForeignTextField copying;
    copying.startCopyingText("copied while busy");
    // Busy: no event is handled.
    while (!copying.ownsClipboard())
        std::this_thread::sleep_for(5ms);
    const ClipboardLoan loan = lent("lent");
    copying.waitUntilCopied();
    EXPECT_EQ(user->clipboardText(), "lent");
    pasteKeyIsOut(loan);
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardText() == "copied while busy"; }))
        << user->clipboardText().value_or("(nothing)");
}

// The user copies between the read of what the clipboard held and the claim
// of the text, stamped with the server's time then or with an older event's
// (here the time of the copy before, the oldest the server takes): the copy
// is read in its turn, and it is what comes back.
class ACopyBetweenTheReadAndTheClaim : public ClipboardLoanTest,
                                       public testing::WithParamInterface<TestSupport::CopyingClient::Stamp> {};

TEST_P(ACopyBetweenTheReadAndTheClaim, IsWhatComesBack)
{
    TestSupport::CopyingClient copying;
    copying.startCopying("read first");
    ASSERT_TRUE(copying.waitUntilCopied());
    copying.copyWhenRead("copied while read", GetParam());

    const ClipboardLoan loan = lent("lent");
    ASSERT_TRUE(copying.waitUntilCopied());
    EXPECT_EQ(user->clipboardText(), "lent");
    pasteKeyIsOut(loan);
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardText() == "copied while read"; }))
        << user->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Stamps, ACopyBetweenTheReadAndTheClaim,
                         testing::Values(TestSupport::CopyingClient::Stamp::now,
                                         TestSupport::CopyingClient::Stamp::previousCopy),
                         [](const auto& info) {
                             return info.param == TestSupport::CopyingClient::Stamp::now ? "StampedNow"
                                                                                         : "StampedWithAnOlderTime";
                         });

// Another application copies while this thread is busy, right before a lend,
// offering other forms than the copy Qt read last: the copy is read whole in
// its own forms, and none it lacks is asked of it, which a program that
// leaves such requests unanswered would hold the lend up for.
TEST_F(ClipboardLoanTest, ACopyOfferingOtherFormsRightBeforeALendIsReadWholeAtOnce)
{
    EXPECT_EQ(asPairs(Platform::clipboardContents()), TestSupport::sampleClipboard());
    TestSupport::CopyingClient copying(TestSupport::CopyingClient::Answers::offeredForms);
    copying.startCopying("plain copy");
    // Busy: no event is handled.
    while (user->ownsClipboard())
        std::this_thread::sleep_for(1ms);
    const auto lentAt = std::chrono::steady_clock::now();
    const ClipboardLoan loan = lent("lent");
    EXPECT_LT(std::chrono::steady_clock::now() - lentAt, 2s) << "a form the copy lacks was asked for";
    ASSERT_TRUE(copying.waitUntilCopied());
    pasteKeyIsOut(loan);
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardText() == "plain copy"; }))
        << user->clipboardText().value_or("(nothing)");

    // The other way round: Qt has read the plain copy's forms last.
    user->startCopyingSample();
    while (!user->ownsClipboard())
        std::this_thread::sleep_for(1ms);
    const ClipboardLoan next = lent("lent again");
    user->waitUntilCopied();
    pasteKeyIsOut(next);
    EXPECT_TRUE(isOverWithin(next, 10s));
    EXPECT_TRUE(usersContentsComeBack()) << "the image and the private bytes too";
}

// A hung application holds the clipboard: it tells its forms but sends none.
// The lend waits for them no longer than a read's limit in all.
TEST_F(ClipboardLoanTest, AnOwnerSendingNoFormHoldsALendUpOnceNotForEachForm)
{
    TestSupport::CopyingClient hung(TestSupport::CopyingClient::Answers::formListAlone);
    hung.startCopying("never sent");
    ASSERT_TRUE(hung.waitUntilCopied());
    const auto lentAt = std::chrono::steady_clock::now();
    const ClipboardLoan loan = lent("lent");
    EXPECT_LT(std::chrono::steady_clock::now() - lentAt, 8s);
    EXPECT_EQ(user->clipboardText(), "lent");
}

// An application that copies again whenever its copy is read never lets the
// text be lent: the loan fails, saying so, and its copy stays.
TEST_F(ClipboardLoanTest, ALoanMetByACopyAtEachReadFailsAndLeavesTheCopy)
{
    TestSupport::CopyingClient copying;
    copying.startCopying("copied again and again");
    ASSERT_TRUE(copying.waitUntilCopied());
    copying.copyWhenRead("copied again and again", TestSupport::CopyingClient::Stamp::now, true);

    try {
        const ClipboardLoan loan = lent("lent");
        ADD_FAILURE() << "the text was lent";
    } catch (const Platform::SelectionChanging& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("Another application took the clipboard"));
    }
    settle();
    EXPECT_EQ(user->clipboardText(), "copied again and again");
}

// What the user copies during the loan stays, kept by a clipboard manager
// that takes the clipboard with a copy of every text copied or not; the
// manager's copy of the lent text is no copy of the user's: what the user had
// comes back over it.
class WhileAClipboardManagerKeepsTheClipboard : public ClipboardLoanTest, public testing::WithParamInterface<bool> {};

TEST_P(WhileAClipboardManagerKeepsTheClipboard, WhatTheUserCopiesDuringTheLoanStays)
{
    std::optional<TestSupport::CopyingClient> keeping;
    if (GetParam())
        keeping.emplace(TestSupport::CopyingClient::keepingClipboard);
    const ClipboardLoan loan = lent("dictated words");
    if (keeping)
        EXPECT_EQ(keeping->nextKept(), "dictated words");
    pasteKeyIsOut(loan);
    user->copyText("copied meanwhile");
    if (keeping)
        EXPECT_EQ(keeping->nextKept(), "copied meanwhile");
    settle();
    EXPECT_TRUE(isOverWithin(loan, 10s));
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_P(WhileAClipboardManagerKeepsTheClipboard, TheUsersContentsComeBackOverItsCopyOfTheLentText)
{
    std::optional<TestSupport::CopyingClient> keeping;
    if (GetParam())
        keeping.emplace(TestSupport::CopyingClient::keepingClipboard);
    ForeignTextField pastedInto;
    const ClipboardLoan loan = lent("dictated words", {Platform::Selection::clipboard}, targetOf(pastedInto));
    if (keeping)
        EXPECT_EQ(keeping->nextKept(), "dictated words");
    pressPasteKey(loan, pastedInto);
    EXPECT_TRUE(pastedInto.waitForText("dictated words"));
    EXPECT_TRUE(isOverWithin(loan, 10s));
    if (keeping)
        EXPECT_EQ(keeping->nextKept(), "what the user copied") << "it keeps what came back";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardText() == "what the user copied"; }))
        << user->clipboardText().value_or("(nothing)");
}

INSTANTIATE_TEST_SUITE_P(Managers, WhileAClipboardManagerKeepsTheClipboard, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keeping" : "None"; });

// A manager keeping the lent text that exits takes its copy with it: what the
// user had comes back all the same.
TEST_F(ClipboardLoanTest, AClipboardManagerKeepingTheLentTextThatExitsLeavesTheUsersContentsToComeBack)
{
    auto keeping = std::make_unique<TestSupport::CopyingClient>(TestSupport::CopyingClient::keepingClipboard);
    ForeignTextField pastedInto;
    const ClipboardLoan loan = lent("dictated words", {Platform::Selection::clipboard}, targetOf(pastedInto));
    EXPECT_EQ(keeping->nextKept(), "dictated words");
    pressPasteKey(loan, pastedInto);
    EXPECT_TRUE(pastedInto.waitForText("dictated words"));
    keeping.reset();
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(usersContentsComeBack());
}

// A client keeping the lent text that takes the clipboard anew whenever its
// copy is read, as this process reads it to tell whose copy it is: it is
// judged once, not read again at each of its takings, and what the user had
// comes back over its copy.
TEST_F(ClipboardLoanTest, AKeeperRetakingTheClipboardAtEachReadIsJudgedOnce)
{
    const ClipboardLoan loan = lent("dictated words");
    EXPECT_EQ(user->clipboardText(), "dictated words"); // read, as a manager reads what is copied
    TestSupport::CopyingClient keeping;
    keeping.copyWhenRead("dictated words", TestSupport::CopyingClient::Stamp::now, true);
    keeping.startCopying("dictated words");
    ASSERT_TRUE(keeping.waitUntilCopied());
    pasteKeyIsOut(loan);
    EXPECT_TRUE(isOverWithin(loan, 10s));
    // Not after a read that happens to come too late to start another.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }, 5s));
}

// What an application pasted into copies is the user's copy, though it is
// exactly the text it was pasted and a clipboard manager read that text: it
// stays, here copied once its own paste is over while another application's
// is out.
TEST_F(ClipboardLoanTest, AnApplicationPastedIntoCopyingItsTextAfterItsPasteKeepsTheCopy)
{
    ForeignTextField first;
    const ClipboardLoan firstLoan = lent("first words", {Platform::Selection::clipboard}, targetOf(first));
    EXPECT_EQ(user->clipboardText(), "first words"); // read, as a manager reads what is copied
    pressPasteKey(firstLoan, first);
    EXPECT_TRUE(first.waitForText("first words"));
    ForeignTextField busy(4000ms); // its paste is out meanwhile
    const ClipboardLoan secondLoan = lent("second words", {Platform::Selection::clipboard}, targetOf(busy));
    pressPasteKey(secondLoan, busy);
    ASSERT_TRUE(isOverWithin(firstLoan, 10s));
    ASSERT_TRUE(ClipboardLoan::notOverFor(targetOf(busy))) << "the second paste is out still";

    first.copyText("first words");
    settle();
    EXPECT_TRUE(first.ownsClipboard()) << "the copy was taken back";
    EXPECT_TRUE(isOverWithin(secondLoan, 15s));
    settle();
    EXPECT_TRUE(first.ownsClipboard()) << "what the user had came back over the copy";
    EXPECT_EQ(user->clipboardText(), "first words");
}

// The application pasted into copies its text while it is lent, and a
// clipboard manager takes that copy within the same moment: the copy is the
// user's, judged before the manager's taking of it, and the clipboard ends
// holding it.
TEST_F(ClipboardLoanTest, AManagerRetakingTheCopyOfTheApplicationPastedIntoKeepsTheUsersCopy)
{
    TestSupport::CopyingClient keeping(TestSupport::CopyingClient::keepingClipboard);
    ForeignTextField pastedInto;
    const ClipboardLoan loan = lent("dictated words", {Platform::Selection::clipboard}, targetOf(pastedInto));
    EXPECT_EQ(keeping.nextKept(), "dictated words");
    pressPasteKey(loan, pastedInto);
    EXPECT_TRUE(pastedInto.waitForText("dictated words"));
    pastedInto.copyText("dictated words");
    EXPECT_EQ(keeping.nextKept(), "dictated words");
    EXPECT_TRUE(isOverWithin(loan, 10s));
    settle();
    EXPECT_EQ(user->clipboardText(), "dictated words") << "what the user had came back over the copy";
}

TEST_F(ClipboardLoanTest, LoansInQuickSuccessionEndWithTheUsersContents)
{
    const ClipboardLoan first = lent("first");
    const ClipboardLoan second = lent(",");
    const ClipboardLoan third = lent("third");
    EXPECT_EQ(user->clipboardText(), "third");
    pasteKeyIsOut(first);
    pasteKeyIsOut(second, When::keepText);
    EXPECT_EQ(user->clipboardText(), "third");
    settle();
    EXPECT_EQ(user->clipboardText(), "third") << "the third's key is not out yet";
    pasteKeyIsOut(third);
    EXPECT_EQ(user->clipboardText(), "third");
    for (const ClipboardLoan* loan : {&first, &second, &third})
        EXPECT_TRUE(isOverWithin(*loan, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack());
}

TEST_F(ClipboardLoanTest, AnEmptyClipboardEndsEmptyOrKeepsTheTextAsAsked)
{
    Platform::setClipboardContents({});
    EXPECT_EQ(user->clipboardText(), std::nullopt);

    const ClipboardLoan kept = lent(".");
    pasteKeyIsOut(kept, When::keepText);
    EXPECT_EQ(user->clipboardText(), ".");
    EXPECT_TRUE(isOverWithin(kept, std::chrono::seconds(10)));
    settle();
    EXPECT_EQ(user->clipboardText(), ".");

    Platform::setClipboardContents({});
    const ClipboardLoan cleared = lent("words");
    pasteKeyIsOut(cleared);
    EXPECT_EQ(user->clipboardText(), "words");
    EXPECT_TRUE(isOverWithin(cleared, std::chrono::seconds(10)));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !user->clipboardText(); }));
}

TEST_F(ClipboardLoanTest, GivingBackAtOnceRestoresWhatWasThere)
{
    const ClipboardLoan loan = lent("never pasted");
    loan.giveBackNow();
    EXPECT_TRUE(user->clipboardHolds(TestSupport::sampleClipboard()));
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
}

TEST_F(ClipboardLoanTest, ThePrimarySelectionIsLentAndGivenBackWithTheClipboard)
{
    user->selectText("selected by the user");
    const ClipboardLoan loan = lent("dictated words", {Platform::Selection::clipboard, Platform::Selection::primary});
    // Read before the key, where reading is no paste: with no target told,
    // the first read after it ends the loan.
    EXPECT_EQ(user->selectionText(), "dictated words");
    EXPECT_EQ(user->clipboardText(), "dictated words");
    pasteKeyIsOut(loan);
    EXPECT_EQ(user->clipboardText(), "dictated words");
    EXPECT_TRUE(isOverWithin(loan, 10s));
    EXPECT_TRUE(usersContentsComeBack());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->selectionText() == "selected by the user"; }));
}

TEST_F(ClipboardLoanTest, AnotherThreadLearnsOnceTheFirstRequestForTheTextIsAnswered)
{
    const ClipboardLoan loan = lent("dictated words");
    bool answered = true;
    TestSupport::runOnWorkerThread([&] { answered = loan.waitForFirstRequest(std::chrono::milliseconds(50)); });
    EXPECT_FALSE(answered) << "nothing has asked yet";

    EXPECT_EQ(user->clipboardText(), "dictated words"); // answered by this thread's event loop
    TestSupport::runOnWorkerThread([&] { answered = loan.waitForFirstRequest(std::chrono::seconds(10)); });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(loan.waitForFirstRequest(std::chrono::seconds(10))) << "the main thread answers, so it cannot wait";
    loan.giveBackNow();
}
