#include "Platform/Clipboard/SelectionReader.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/ChildMemory.h"
#include "Support/CopyingClient.h"
#include "Support/DesktopTest.h"
#include "Support/SampleClipboard.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Platform::ClipboardItem;
using Platform::Selection;
using Platform::SelectionRead;
using namespace std::chrono_literals;

namespace {

std::vector<ClipboardItem> itemsOf(const TestSupport::ClipboardContents& contents)
{
    std::vector<ClipboardItem> items;
    for (const auto& [type, bytes] : contents)
        items.push_back({type, bytes});
    return items;
}

// Reads on a thread of its own, as a paste does, while this thread handles
// its events.
SelectionRead readOffTheMainThread(Selection selection, std::uint32_t asOf = XCB_CURRENT_TIME,
                                   const Platform::SelectionReadBounds& bounds = {})
{
    SelectionRead read;
    TestSupport::runOnWorkerThread([&] { read = Platform::readSelection(selection, asOf, {}, bounds); });
    return read;
}

// How far the process's resident memory grows at its most while `work` runs.
std::size_t peakGrowthWhile(const std::function<void()>& work)
{
    // Sets the high-water mark to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = TestSupport::residentBytes("self");
    work();
    const std::size_t peak = TestSupport::residentBytes("self", "VmHWM:");
    return peak > before ? peak - before : 0;
}

// The X server's time now: that of a change to a window of this test's own.
std::uint32_t serverTimeNow()
{
    Platform::X11Connection connection;
    const xcb_window_t window = xcb_generate_id(connection.raw());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection.raw(), 0, window, connection.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection.raw(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    connection.sync(); // the server's notice comes before the answer that ends it
    while (const Platform::X11Owned<xcb_generic_event_t> event = connection.pollForEvent())
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    throw std::runtime_error("the X server told no time");
}

using SelectionReaderTest = TestSupport::DesktopTest;

} // namespace

TEST_F(SelectionReaderTest, ReadsEveryFormOfAnotherApplicationAsQtDoes)
{
    TestSupport::ForeignTextField field;
    field.copySample();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard);
    EXPECT_EQ(read.items, itemsOf(TestSupport::sampleClipboard()));
    EXPECT_EQ(read.items, Platform::clipboardContents());
    EXPECT_TRUE(read.givenUp.empty());
    EXPECT_FALSE(read.formsUnknown);

    field.selectText("selected words");
    std::optional<std::string> selected;
    TestSupport::runOnWorkerThread([&] { selected = Platform::readSelectionText(Selection::primary); });
    EXPECT_EQ(selected, "selected words");
}

// Qt sends a large form as one value, read in several replies; the copying
// client sends it in pieces (INCR).
TEST_F(SelectionReaderTest, ALargeFormComesWholeAtOnceOrInPieces)
{
    std::string large;
    for (int line = 0; large.size() < 1'000'000; ++line)
        large += "line " + std::to_string(line) + " of a large copy\n";
    const auto textRead = [&] {
        const SelectionRead read = readOffTheMainThread(Selection::clipboard);
        return read.items.empty() ? std::string() : read.items.front().data;
    };
    {
        TestSupport::ForeignTextField field;
        field.copyText(large);
        const std::string read = textRead();
        EXPECT_TRUE(read == large) << "Qt's copy: " << read.size() << " bytes of " << large.size();
    }
    TestSupport::CopyingClient copying;
    copying.startCopying(large);
    ASSERT_TRUE(copying.waitUntilCopied());
    const std::string read = textRead();
    EXPECT_TRUE(read == large) << "the copying client's: " << read.size() << " bytes of " << large.size();
}

// An owner answering each of its forms 3 s late holds a read up no longer
// than the limit: the form it sent by then is read, the others given up.
TEST_F(SelectionReaderTest, AReadGivesUpTheFormsASlowOwnerHasNotSentByTheLimit)
{
    TestSupport::CopyingClient slow;
    ASSERT_TRUE(slow.copyInForms("slow text", 8, 3s));
    const auto startedAt = std::chrono::steady_clock::now();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard);
    EXPECT_LT(std::chrono::steady_clock::now() - startedAt, Platform::selectionReadLimit + 2s);
    EXPECT_EQ(read.items, (std::vector<ClipboardItem>{{"text/plain", "slow text"}}));
    std::vector<std::string> late;
    for (int form = 2; form <= 8; ++form)
        late.push_back("application/x-qel-form-" + std::to_string(form));
    EXPECT_EQ(read.givenUp, late);
    EXPECT_FALSE(read.formsUnknown);
}

TEST_F(SelectionReaderTest, AReadGivesUpEveryFormOfAnOwnerThatSendsNone)
{
    TestSupport::CopyingClient hung(TestSupport::CopyingClient::Answers::formListAlone);
    hung.startCopying("never sent");
    ASSERT_TRUE(hung.waitUntilCopied());
    const auto startedAt = std::chrono::steady_clock::now();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, {.time = 1s});
    EXPECT_LT(std::chrono::steady_clock::now() - startedAt, 1s + 2s);
    EXPECT_TRUE(read.items.empty());
    EXPECT_EQ(read.givenUp, (std::vector<std::string>{"text/plain", "text/plain;charset=utf-8"}));
    EXPECT_FALSE(read.formsUnknown);
}

// Owners that would hold a read for long, or fill the process's memory: each
// read ends by its time bound, grows the process by no more than its byte
// bound and what any read takes, and tells what it made of the owner.
TEST_F(SelectionReaderTest, AHostileOwnerHoldsAReadNoLongerThanItsTimeNorPastItsBytes)
{
    using TestSupport::CopyingClient;
    const Platform::SelectionReadBounds bounds{.time = 3s, .bytes = std::size_t{16} << 20};
    const struct {
        const char* owner;
        std::function<bool(CopyingClient&)> copy;
        std::function<void(const SelectionRead&)> expect;
    } cases[] = {
        {"millions of targets", [](CopyingClient& client) { return client.copyListing("listed", 4'000'000); },
         [](const SelectionRead& read) {
             EXPECT_EQ(read.items,
                       (std::vector<ClipboardItem>{{"text/plain", "listed"}, {"text/plain;charset=utf-8", "listed"}}));
             EXPECT_TRUE(read.givenUp.empty());
         }},
        {"a form without end", [](CopyingClient& client) { return client.copyEndless("endless"); },
         [](const SelectionRead& read) {
             EXPECT_EQ(read.items, (std::vector<ClipboardItem>{{"text/plain;charset=utf-8", "endless"}}));
             EXPECT_EQ(read.tooLarge, std::vector<std::string>{"text/plain"});
             EXPECT_TRUE(read.givenUp.empty());
         }},
        // Of its targets TARGETS, TIMESTAMP, UTF8_STRING and then its types
        // from the second on, the first 1024 are read or given up.
        {"100,000 types", [](CopyingClient& client) { return client.copyInForms("typed", 100'000, 0ms); },
         [](const SelectionRead& read) {
             ASSERT_FALSE(read.items.empty());
             EXPECT_EQ(read.items.front(), (ClipboardItem{"text/plain", "typed"}));
             EXPECT_EQ(read.items.size() + read.givenUp.size(), Platform::selectionTargetsLimit - 2);
             EXPECT_EQ(read.givenUp.empty() ? read.items.back().type : read.givenUp.back(),
                       "application/x-qel-form-1022");
         }},
    };
    for (const auto& [owner, copy, expect] : cases) {
        SCOPED_TRACE(owner);
        CopyingClient client;
        ASSERT_TRUE(copy(client));
        SelectionRead read;
        const auto startedAt = std::chrono::steady_clock::now();
        const std::size_t growth =
            peakGrowthWhile([&] { read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, bounds); });
        EXPECT_LT(std::chrono::steady_clock::now() - startedAt, bounds.time + 1500ms);
        EXPECT_LT(growth, bounds.bytes + (std::size_t{48} << 20));
        expect(read);
    }
}

// A form the read has no room left for is given up unread where its size
// is known at once: sent whole, or in pieces whose mark tells it. The forms
// after it still come.
TEST_F(SelectionReaderTest, AFormPastTheByteBoundIsGivenUpAndTheNextStillComes)
{
    const struct {
        const char* sent;
        std::size_t size;
    } cases[] = {{"whole", 48 * 1024}, {"in pieces", 200 * 1024}};
    for (const auto& [sent, size] : cases) {
        SCOPED_TRACE(sent);
        TestSupport::CopyingClient client;
        ASSERT_TRUE(client.copyForms({std::string(size, 'x'), "small"}));
        const SelectionRead read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, {.bytes = 32 * 1024});
        EXPECT_EQ(read.items, (std::vector<ClipboardItem>{{"application/x-qel-form-2", "small"}}));
        EXPECT_EQ(read.tooLarge, std::vector<std::string>{"text/plain"});
        EXPECT_TRUE(read.givenUp.empty());
        EXPECT_FALSE(read.formsUnknown);
    }
}

// A quit waits for no owner: a read stopped while a hung owner keeps it
// waiting ends at once, giving up the forms it has not read.
TEST_F(SelectionReaderTest, AStoppedReadEndsAtOnce)
{
    TestSupport::CopyingClient hung(TestSupport::CopyingClient::Answers::formListAlone);
    hung.startCopying("never sent");
    ASSERT_TRUE(hung.waitUntilCopied());
    SelectionRead read;
    std::chrono::steady_clock::time_point endedAt;
    std::jthread reading([&](std::stop_token stop) {
        read = Platform::readSelection(Selection::clipboard, XCB_CURRENT_TIME, stop);
        endedAt = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(1s); // the owner has told its forms; the read waits for the first
    const auto stoppedAt = std::chrono::steady_clock::now();
    reading.request_stop();
    reading.join();
    EXPECT_LT(endedAt - stoppedAt, 1s);
    EXPECT_TRUE(read.items.empty());
    EXPECT_EQ(read.givenUp, (std::vector<std::string>{"text/plain", "text/plain;charset=utf-8"}));
    EXPECT_FALSE(read.formsUnknown);
}

// An owner that answers after a read has given up on it writes to a window
// that is still there: one that dies of an error, as Xlib programs do, lives
// on. The read going on as the late answer comes gets what the clipboard
// holds now.
TEST_F(SelectionReaderTest, AnAnswerAfterTheLimitHarmsNeitherItsOwnerNorTheNextRead)
{
    using TestSupport::CopyingClient;
    // Connected before the first read ends, so that the X server does not
    // give it the ids of a connection that has closed.
    CopyingClient current;
    CopyingClient late(CopyingClient::Answers::everyRequest, CopyingClient::Errors::fatal);
    ASSERT_TRUE(late.copyInForms("late answer", 1, 1500ms));
    const SelectionRead givenUp = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, {.time = 500ms});
    EXPECT_EQ(givenUp.givenUp, std::vector<std::string>{"text/plain"});

    ASSERT_TRUE(current.copyInForms("current", 1, 2s));
    EXPECT_EQ(readOffTheMainThread(Selection::clipboard).items,
              (std::vector<ClipboardItem>{{"text/plain", "current"}}));
    // It would have ended on the error, and said nothing.
    EXPECT_TRUE(late.copyForms({"copied again"}));
}

TEST_F(SelectionReaderTest, AnOwnerThatDoesNotRunLeavesItsFormsUnknown)
{
    TestSupport::ForeignTextField field;
    field.copySample();
    field.stop();
    const auto startedAt = std::chrono::steady_clock::now();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, {.time = 1s});
    EXPECT_LT(std::chrono::steady_clock::now() - startedAt, 1s + 2s);
    field.resume();
    EXPECT_TRUE(read.formsUnknown);
    EXPECT_TRUE(read.items.empty());
    EXPECT_TRUE(read.givenUp.empty());
}

TEST_F(SelectionReaderTest, AnOwnerWhoseCopyIsNewerThanTheReadRefusesIt)
{
    TestSupport::ForeignTextField field;
    const std::uint32_t asOf = serverTimeNow();
    std::this_thread::sleep_for(5ms); // the server's clock moves on
    field.copySample();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard, asOf);
    EXPECT_TRUE(read.items.empty());
    EXPECT_TRUE(read.givenUp.empty());
    EXPECT_FALSE(read.formsUnknown);
}

TEST_F(SelectionReaderTest, AnEmptySelectionGivesNothing)
{
    Platform::X11Connection connection;
    xcb_set_selection_owner(connection.raw(), XCB_WINDOW_NONE, connection.atom("CLIPBOARD"), XCB_CURRENT_TIME);
    connection.sync();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard);
    EXPECT_TRUE(read.items.empty());
    EXPECT_TRUE(read.givenUp.empty());
    EXPECT_FALSE(read.formsUnknown);
}

// The tests' keeping client, as a clipboard manager, takes the clipboard with
// a copy of each text another client copies, and never follows its own.
TEST_F(SelectionReaderTest, TheKeepingClientTakesTheClipboardWithACopyOfWhatWasCopied)
{
    TestSupport::CopyingClient keeper(TestSupport::CopyingClient::keepingClipboard);
    TestSupport::ForeignTextField field;
    for (const std::string text : {"first copy", "second copy"}) {
        field.copyText(text);
        EXPECT_EQ(keeper.nextKept(), text);
        EXPECT_FALSE(field.ownsClipboard());
        std::optional<std::string> kept;
        TestSupport::runOnWorkerThread([&] { kept = Platform::readSelectionText(Selection::clipboard); });
        EXPECT_EQ(kept, text);
    }
}
