#include "App/Processing/FillerRemover.h"

#include "Support/RepeatedText.h"
#include "Support/SystemLogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(FillerRemover, RemovesFillersAndTidiesWhatTheyLeave)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"um, I mean, it's basically done", ",, it's done"},
        {"UMMM Hmmmm uhh ahh ehh okay", "okay"},
        {"umbrella", "umbrella"},
        {"so, like, right, actually", ",,,"},
        {"you know what I mean it works", "it works"},
        {"you know what it works", "it works"},
        {"at the end of the day we ship", "we ship"},
        {"it's Sort Of kind of fine", "it's fine"},
        // Phrases match whole words only.
        {"a resort of choice", "a resort of choice"},
        {"Hi meant well", "Hi meant well"},
        {"  literally\n", ""},
        {"um uh so like", ""},
        {"", ""},
    };
    const QEL::FillerRemover remover;
    for (const auto& c : cases) EXPECT_EQ(remover.removeFillers(c.input), c.expected) << c.input;
}

TEST(FillerRemover, KeepsTheWordsARuleCannotSearchAndLogsWhy)
{
    // "m+" over two million letters overflows the engine's backtracking
    // stack: that one rule changes nothing, and the others still apply.
    const std::string longHum = "u" + TestSupport::repeated("m", 2'000'000);
    TestSupport::SystemLogCapture log;
    EXPECT_EQ(QEL::FillerRemover().removeFillers("so " + longHum + " works,  like it"), longHum + " works, it");
    EXPECT_THAT(log.text(), testing::HasSubstr("could not finish (U_REGEX_STACK_OVERFLOW)"));
}
