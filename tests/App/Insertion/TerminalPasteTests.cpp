// Paste, the default way of inserting, into real terminal emulators from
// Debian: each must receive exactly the dictated text, and the user's
// clipboard and primary selection must come back afterwards.

#include "App/Insertion/PasteInserter.h"

#include "InsertionTest.h"
#include "Support/Screenshot.h"
#include "Support/TerminalEmulator.h"
#include "Support/Waiting.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace QEL;
using TestSupport::TerminalEmulator;

namespace {

const std::string dictated = "Grüße aus Köln, café naïve façade, Ωmega 東京 🎉 done";

class TerminalPaste : public Testing::InsertionTest, public testing::WithParamInterface<TerminalEmulator::Program> {};

std::string shownAsHex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
}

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
