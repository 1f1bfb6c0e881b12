#include "Platform/Clipboard/ClipboardLoan.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Support/DesktopTest.h"
#include "Support/SampleClipboard.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

using Platform::ClipboardLoan;
using TestSupport::ClipboardContents;
using When = Platform::ClipboardLoan::WhenEmptyBefore;

namespace {

constexpr std::chrono::milliseconds noDelay{0};

ClipboardContents asPairs(const std::vector<Platform::ClipboardItem>& items)
{
    ClipboardContents pairs;
    for (const auto& item : items)
        pairs.emplace_back(item.type, item.data);
    return pairs;
}

// Lets queued main-thread work run: long enough for a give-back that has
// decided to do nothing.
void settle()
{
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
}

struct ClipboardLoanTest : TestSupport::DesktopTest {
    std::optional<TestSupport::ForeignTextField> user;

    void SetUp() override
    {
        DesktopTest::SetUp();
        user.emplace();
        user->copySample();
    }
};

} // namespace

TEST_F(ClipboardLoanTest, EveryFormAnotherApplicationOfferedComesBackAfterThePaste)
{
    EXPECT_EQ(asPairs(Platform::clipboardContents()), TestSupport::sampleClipboard());

    const ClipboardLoan loan("dictated words");
    EXPECT_EQ(user->clipboardText(), "dictated words"); // reading it is the paste
    loan.giveBack(noDelay, When::clear);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }))
        << "the text, the image and the private bytes are all back";
}

TEST_F(ClipboardLoanTest, TheUsersContentsWaitUntilTheApplicationPastedIntoHasReadTheText)
{
    // The user's application reads every text copied, as a clipboard manager
    // does; that is no paste.
    user->watchClipboard();
    TestSupport::ForeignTextField pastedInto;
    const std::optional<pid_t> reader = Platform::windowProcess(pastedInto.window());
    ASSERT_TRUE(reader);
    const ClipboardLoan loan("read late", {Platform::Selection::clipboard}, reader);
    loan.giveBack(noDelay, When::clear);
    bool read = true;
    TestSupport::runOnWorkerThread([&] { read = loan.waitUntilRead(std::chrono::milliseconds(300)); });
    EXPECT_FALSE(read);
    EXPECT_EQ(user->clipboardText(), "read late");

    pastedInto.paste();
    EXPECT_EQ(pastedInto.text(), "read late");
    TestSupport::runOnWorkerThread([&] { read = loan.waitUntilRead(std::chrono::seconds(10)); });
    EXPECT_TRUE(read);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }));
}

TEST_F(ClipboardLoanTest, ALaterLoanTakesOverWhatAnUnreadOneSavedAndGivesItBackOnceRead)
{
    TestSupport::ForeignTextField pastedInto;
    const std::optional<pid_t> reader = Platform::windowProcess(pastedInto.window());
    const ClipboardLoan unread("never read", {Platform::Selection::clipboard}, reader);
    unread.giveBack(noDelay, When::clear);
    settle();
    EXPECT_EQ(user->clipboardText(), "never read") << "a paste key handled late pastes no saved contents";

    const ClipboardLoan later("read", {Platform::Selection::clipboard}, reader);
    later.giveBack(noDelay, When::clear);
    pastedInto.paste();
    EXPECT_EQ(pastedInto.text(), "read");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }));
}

TEST_F(ClipboardLoanTest, NothingWaitsForATextThatSomethingElseHasReplaced)
{
    TestSupport::ForeignTextField pastedInto;
    const ClipboardLoan loan("replaced", {Platform::Selection::clipboard},
                             Platform::windowProcess(pastedInto.window()));
    user->copyText("copied meanwhile");
    bool ended = false;
    TestSupport::runOnWorkerThread([&] { ended = loan.waitUntilRead(TestSupport::defaultWaitLimit); });
    EXPECT_TRUE(ended);
    loan.giveBack(noDelay, When::clear);
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_F(ClipboardLoanTest, AWaitForTheTextToBeReadEndsWhenStopped)
{
    const ClipboardLoan loan("never read");
    std::stop_source stopping;
    QTimer::singleShot(std::chrono::milliseconds(100), [&] { stopping.request_stop(); });
    bool read = true;
    TestSupport::runOnWorkerThread(
        [&] { read = loan.waitUntilRead(TestSupport::defaultWaitLimit, stopping.get_token()); });
    EXPECT_FALSE(read);
    loan.giveBackNow();
}

TEST_F(ClipboardLoanTest, WhatTheUserCopiesDuringTheLoanStays)
{
    const ClipboardLoan loan("dictated words");
    user->copyText("copied meanwhile");
    loan.giveBack(noDelay, When::clear);
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_F(ClipboardLoanTest, LoansInQuickSuccessionEndWithTheUsersContents)
{
    const ClipboardLoan first("first");
    const ClipboardLoan second(",");
    const ClipboardLoan third("third");
    EXPECT_EQ(user->clipboardText(), "third");
    first.giveBack(noDelay, When::clear);
    second.giveBack(noDelay, When::keepText);
    settle();
    EXPECT_EQ(user->clipboardText(), "third") << "only the latest loan gives back";
    third.giveBack(noDelay, When::clear);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }));
}

TEST_F(ClipboardLoanTest, AnEmptyClipboardEndsEmptyOrKeepsTheTextAsAsked)
{
    Platform::setClipboardContents({});
    EXPECT_EQ(user->clipboardText(), std::nullopt);

    const ClipboardLoan kept(".");
    EXPECT_EQ(user->clipboardText(), ".");
    kept.giveBack(noDelay, When::keepText);
    settle();
    EXPECT_EQ(user->clipboardText(), ".");

    Platform::setClipboardContents({});
    const ClipboardLoan cleared("words");
    EXPECT_EQ(user->clipboardText(), "words");
    cleared.giveBack(noDelay, When::clear);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !user->clipboardText(); }));
}

TEST_F(ClipboardLoanTest, GivingBackAtOnceRestoresWhatWasThere)
{
    const ClipboardLoan loan("never pasted");
    loan.giveBackNow();
    EXPECT_TRUE(user->clipboardHolds(TestSupport::sampleClipboard()));
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
}

TEST_F(ClipboardLoanTest, ThePrimarySelectionIsLentAndGivenBackWithTheClipboard)
{
    user->selectText("selected by the user");
    const ClipboardLoan loan("dictated words", {Platform::Selection::clipboard, Platform::Selection::primary});
    EXPECT_EQ(user->selectionText(), "dictated words");
    EXPECT_EQ(user->clipboardText(), "dictated words");
    loan.giveBack(noDelay, When::clear);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->clipboardHolds(TestSupport::sampleClipboard()); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return user->selectionText() == "selected by the user"; }));
}

TEST_F(ClipboardLoanTest, AnotherThreadLearnsOnceTheFirstRequestForTheTextIsAnswered)
{
    const ClipboardLoan loan("dictated words");
    bool answered = true;
    TestSupport::runOnWorkerThread([&] { answered = loan.waitForFirstRequest(std::chrono::milliseconds(50)); });
    EXPECT_FALSE(answered) << "nothing has asked yet";

    EXPECT_EQ(user->clipboardText(), "dictated words"); // answered by this thread's event loop
    TestSupport::runOnWorkerThread([&] { answered = loan.waitForFirstRequest(std::chrono::seconds(10)); });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(loan.waitForFirstRequest(std::chrono::seconds(10))) << "the main thread answers, so it cannot wait";
    loan.giveBackNow();
}
