// Typing for a user who left Caps Lock or Num Lock on: the text arrives as
// dictated, in its own letter case, and the locks stay as the user set them.

#include "App/Insertion/KeystrokeInserter.h"
#include "InsertionTest.h"
#include "Support/KeyboardLayouts.h"
#include "Support/Screenshot.h"
#include "Support/Waiting.h"

#include <X11/X.h>

#include <gtest/gtest.h>

#include <string>

using namespace QEL;
using TestSupport::KeyboardLayouts;

namespace {

class KeystrokesUnderLocks : public Testing::InsertionTest {
protected:
    void TearDown() override
    {
        KeyboardLayouts::lockModifiers(0);
        InsertionTest::TearDown();
    }
};

} // namespace

TEST_F(KeystrokesUnderLocks, TheTextArrivesInItsOwnCaseInEveryLayoutAndTheLocksStay)
{
    // Upper and lower case on real keys and on borrowed key codes; ß, which
    // Caps Lock turns into ẞ under de; letters that fr has on its digit row.
    const std::string text = "Grüße aus Köln, café naïve façade, Ωmega ÄÖÜ É ẞ 東京 🎉 done";
    const struct {
        const char* layouts;
        int group;
    } keyboards[] = {{"us", 0}, {"de", 0}, {"fr", 0}, {"us,ru", 0}, {"us,ru", 1}};
    const unsigned numLock = KeyboardLayouts::numLockMask();
    ASSERT_NE(numLock, 0u);
    KeystrokeInserter inserter;
    for (const auto& keyboard : keyboards) {
        KeyboardLayouts layouts(keyboard.layouts);
        KeyboardLayouts::activate(keyboard.group);
        for (const unsigned locks : {unsigned{LockMask}, LockMask | numLock, 0u}) {
            SCOPED_TRACE(std::string(keyboard.layouts) + ", layout " + std::to_string(keyboard.group) +
                         " active, locked modifiers " + std::to_string(locks));
            KeyboardLayouts::lockModifiers(locks);
            field->clear();
            TestSupport::runOnWorkerThread([&] { inserter.insert(text); });
            EXPECT_TRUE(field->waitForText(text)) << field->text();
            EXPECT_EQ(KeyboardLayouts::lockedModifiers(), locks);
            EXPECT_EQ(KeyboardLayouts::active(), keyboard.group);
            if (locks == LockMask)
                TestSupport::saveScreenshot(std::string(keyboard.layouts) + " layout " +
                                                std::to_string(keyboard.group) + " caps lock",
                                            field->window());
        }
        KeyboardLayouts::lockModifiers(0);
    }
}
