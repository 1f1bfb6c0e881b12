#include "Platform/Clipboard/SelectionForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

// A selection's forms are listed as Qt lists them, so that what is read
// without Qt is what Qt would give back.
TEST(SelectionForms, AreThoseQtLists)
{
    using Forms = std::vector<Platform::SelectionForm>;
    const struct {
        std::vector<std::string> targets;
        Forms forms;
    } cases[] = {
        {{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "COMPOUND_TEXT", "STRING", "TEXT",
          "text/plain;charset=utf-8", "image/png", "application/x-qt-image", "PIXMAP", "image/png"},
         Forms{{"text/plain", "UTF8_STRING"},
               {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
               {"image/png", "image/png"}}},
        // Plain text comes from the best of its targets, placed where the
        // first stands.
        {{"application/x-qel-sample", "TEXT", "STRING"},
         Forms{{"application/x-qel-sample", "application/x-qel-sample"}, {"text/plain", "STRING"}}},
        {{"text/plain", "TEXT"}, Forms{{"text/plain", "TEXT"}}},
        {{"text/plain"}, Forms{{"text/plain", "text/plain"}}},
        // An atom the server could not name.
        {{""}, Forms{}},
    };
    for (const auto& [targets, forms] : cases)
        EXPECT_EQ(Platform::selectionForms(targets), forms) << testing::PrintToString(targets);
}

TEST(SelectionForms, PlainTextComesInUtf8WithoutItsEndMarkOtherFormsAsSent)
{
    const struct {
        Platform::SelectionForm form;
        std::string sent;
        std::string kept;
    } cases[] = {
        {{"text/plain", "UTF8_STRING"}, "caf\xc3\xa9\0"s, "caf\xc3\xa9"},
        {{"text/plain", "STRING"}, "caf\xe9", "caf\xc3\xa9"},
        {{"text/plain", "TEXT"}, "\xff\0"s, "\xc3\xbf"},
        {{"text/plain", "text/plain"}, "as sent\0"s, "as sent"},
        {{"text/plain;charset=utf-8", "text/plain;charset=utf-8"}, "\xe9\0"s, "\xe9\0"s},
    };
    for (const auto& [form, sent, kept] : cases)
        EXPECT_EQ(Platform::formBytes(form, sent), kept) << form.target;
}

// A form may be as large as a read allows: plain text that needs no
// conversion is kept as received, not copied.
TEST(SelectionForms, PlainTextInUtf8IsKeptWithoutACopy)
{
    for (const Platform::SelectionForm form :
         {Platform::SelectionForm{"text/plain", "UTF8_STRING"}, Platform::SelectionForm{"text/plain", "text/plain"}}) {
        std::string sent(4096, 'x');
        const char* const received = sent.data();
        EXPECT_EQ(Platform::formBytes(form, std::move(sent)).data(), received) << form.target;
    }
}
