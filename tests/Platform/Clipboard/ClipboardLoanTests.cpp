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

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

using Platform::ClipboardLoan;
using TestSupport::ClipboardContents;
using TestSupport::ForeignTextField;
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

// Lets queued main-thread work run: long enough for a reading to end and a
// give-back that has decided to do nothing.
void settle()
{
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(800));
}

Platform::PasteTarget targetOf(const ForeignTextField& field)
{
    return {field.window(), Platform::windowProcess(field.window())};
}

// As a paste does it: the key goes out once the loan expects it.
void pasteKeyIsOut(const ClipboardLoan& loan, When whenEmpty = When::clear)
{
    loan.expectPaste();
    loan.giveBack(noDelay, whenEmpty);
}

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

    const ClipboardLoan loan("dictated words");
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
    ForeignTextField pastedInto;
    const ClipboardLoan loan("read late", {Platform::Selection::clipboard}, targetOf(pastedInto));
    pasteKeyIsOut(loan);
    EXPECT_FALSE(isOverWithin(loan, std::chrono::milliseconds(600)));
    EXPECT_EQ(user->clipboardText(), "read late");

    pastedInto.paste();
    EXPECT_EQ(pastedInto.text(), "read late");
    EXPECT_TRUE(isOverWithin(loan, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack());
}

// A process stopped in the middle of its paste, between two reads, asks again
// once it runs: it gets its own text again, though a later loan for another
// application has taken the clipboard meanwhile, and only then do the user's
// contents come back.
TEST_F(ClipboardLoanTest, AnApplicationStoppedBetweenItsReadsGetsItsTextAgainWhenItRuns)
{
    ForeignTextField stopped(std::chrono::milliseconds(0), ForeignTextField::SecondRead{std::chrono::seconds(2), true});
    ForeignTextField other;
    const ClipboardLoan first("first text", {Platform::Selection::clipboard}, targetOf(stopped));
    pasteKeyIsOut(first);
    std::optional<ClipboardLoan> second;
    std::optional<std::string> seenWhileStopped;
    QTimer::singleShot(std::chrono::milliseconds(600), [&] {
        second.emplace("second text", std::initializer_list{Platform::Selection::clipboard}, targetOf(other));
        pasteKeyIsOut(*second);
    });
    QTimer::singleShot(std::chrono::milliseconds(1200), [&] { seenWhileStopped = user->clipboardText(); });
    stopped.paste(); // until both reads are done

    EXPECT_THAT(stopped.reads(), testing::ElementsAre("first text", "first text"));
    EXPECT_EQ(stopped.text(), "first text");
    EXPECT_EQ(seenWhileStopped, "second text") << "others see the newest text";
    other.paste();
    EXPECT_EQ(other.text(), "second text");
    EXPECT_TRUE(isOverWithin(first, std::chrono::seconds(10)));
    EXPECT_TRUE(isOverWithin(*second, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack());
}

TEST_F(ClipboardLoanTest, AnUnreadTextTakesMoreUntilItsApplicationAsksForIt)
{
    ForeignTextField pastedInto;
    const Platform::PasteTarget target = targetOf(pastedInto);
    const ClipboardLoan loan("Dana called", {Platform::Selection::clipboard}, target);
    pasteKeyIsOut(loan);
    ASSERT_TRUE(ClipboardLoan::notOverFor(target));
    EXPECT_FALSE(ClipboardLoan::notOverFor(targetOf(*user)));
    EXPECT_FALSE(loan.append(" elsewhere", {user->window(), target.process})) << "another window of it";
    EXPECT_TRUE(loan.append(" at noon", target));

    pastedInto.paste();
    EXPECT_EQ(pastedInto.text(), "Dana called at noon");
    EXPECT_FALSE(loan.append(" too late", target));
    EXPECT_TRUE(isOverWithin(loan, std::chrono::seconds(10)));
    EXPECT_FALSE(ClipboardLoan::notOverFor(target));
}

TEST_F(ClipboardLoanTest, AClosedWindowEndsItsLoanAndTheUsersContentsComeBack)
{
    auto pastedInto = std::make_unique<ForeignTextField>(std::nullopt);
    const ClipboardLoan loan("never read", {Platform::Selection::clipboard}, targetOf(*pastedInto));
    pasteKeyIsOut(loan);
    settle();
    EXPECT_EQ(user->clipboardText(), "never read") << "a paste key handled late pastes no saved contents";
    pastedInto.reset();
    EXPECT_TRUE(isOverWithin(loan, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack());
}

TEST_F(ClipboardLoanTest, NothingWaitsForATextThatTheUserHasReplaced)
{
    ForeignTextField pastedInto;
    const ClipboardLoan loan("replaced", {Platform::Selection::clipboard}, targetOf(pastedInto));
    pasteKeyIsOut(loan);
    user->copyText("copied meanwhile");
    EXPECT_TRUE(isOverWithin(loan, TestSupport::defaultWaitLimit));
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_F(ClipboardLoanTest, AWaitForTheLoanToEndEndsWhenStopped)
{
    const ClipboardLoan loan("never read");
    std::stop_source stopping;
    QTimer::singleShot(std::chrono::milliseconds(100), [&] { stopping.request_stop(); });
    bool over = true;
    TestSupport::runOnWorkerThread(
        [&] { over = loan.waitUntilOver(TestSupport::defaultWaitLimit, stopping.get_token()); });
    EXPECT_FALSE(over);
    loan.giveBackNow();
}

TEST_F(ClipboardLoanTest, WhatTheUserCopiesDuringTheLoanStays)
{
    const ClipboardLoan loan("dictated words");
    pasteKeyIsOut(loan);
    user->copyText("copied meanwhile");
    settle();
    EXPECT_EQ(user->clipboardText(), "copied meanwhile");
}

TEST_F(ClipboardLoanTest, LoansInQuickSuccessionEndWithTheUsersContents)
{
    const ClipboardLoan first("first");
    const ClipboardLoan second(",");
    const ClipboardLoan third("third");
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

    const ClipboardLoan kept(".");
    pasteKeyIsOut(kept, When::keepText);
    EXPECT_EQ(user->clipboardText(), ".");
    EXPECT_TRUE(isOverWithin(kept, std::chrono::seconds(10)));
    settle();
    EXPECT_EQ(user->clipboardText(), ".");

    Platform::setClipboardContents({});
    const ClipboardLoan cleared("words");
    pasteKeyIsOut(cleared);
    EXPECT_EQ(user->clipboardText(), "words");
    EXPECT_TRUE(isOverWithin(cleared, std::chrono::seconds(10)));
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
    pasteKeyIsOut(loan);
    EXPECT_EQ(user->selectionText(), "dictated words");
    EXPECT_EQ(user->clipboardText(), "dictated words");
    EXPECT_TRUE(isOverWithin(loan, std::chrono::seconds(10)));
    EXPECT_TRUE(usersContentsComeBack());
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
