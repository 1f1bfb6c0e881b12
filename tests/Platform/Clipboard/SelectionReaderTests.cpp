#include "Platform/Clipboard/SelectionReader.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/CopyingClient.h"
#include "Support/DesktopTest.h"
#include "Support/SampleClipboard.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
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
                                   std::chrono::milliseconds limit = Platform::selectionReadLimit)
{
    SelectionRead read;
    TestSupport::runOnWorkerThread([&] { read = Platform::readSelection(selection, asOf, limit); });
    return read;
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
    const SelectionRead read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, 1s);
    EXPECT_LT(std::chrono::steady_clock::now() - startedAt, 1s + 2s);
    EXPECT_TRUE(read.items.empty());
    EXPECT_EQ(read.givenUp, (std::vector<std::string>{"text/plain", "text/plain;charset=utf-8"}));
    EXPECT_FALSE(read.formsUnknown);
}

TEST_F(SelectionReaderTest, AnOwnerThatDoesNotRunLeavesItsFormsUnknown)
{
    TestSupport::ForeignTextField field;
    field.copySample();
    field.stop();
    const auto startedAt = std::chrono::steady_clock::now();
    const SelectionRead read = readOffTheMainThread(Selection::clipboard, XCB_CURRENT_TIME, 1s);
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
