#include "App/Processing/UtteranceSpacing.h"

#include <gtest/gtest.h>

#include <string>

using QEL::InsertionPlace;

TEST(UtteranceSpacing, TheSeparatorComesBetweenWordsAndNotBeforeWhatClosesUp)
{
    const struct {
        const char* earlier;
        const char* text;
        bool separated;
    } cases[] = {
        {"Send the report to Dana.", "Also remind her.", true},
        {"Hello", "world", true},
        {"Köln", "Ωmega 東京", true},
        {"done 🎉", "Next", true},
        {"", "First", false}, // nothing before it
        {"Hello", "", false}, // nothing to insert
        {"Hello ", "world", false},
        {"Hello\n", "world", false}, // after a new line
        {"Hello\r\n", "world", false},
        {"Hello\u2029", "world", false},
        {"Hello", " world", false},
        {"Hello", "\tworld", false},
        {"Hello", "\nworld", false},
        {"Hello", "\u00a0world", false},
        {"Hello", ".", false},
        {"Hello", ", and more", false},
        {"Hello", "; then", false},
        {"Hello", ": this", false},
        {"Hello", "! Yes", false},
        {"Hello", "?", false},
        {"(see above", ") and", false},
        {"[a", "] b", false},
        {"{a", "}", false},
        {"“Quoted", "” she said", false},
        {"‘Quoted", "’ he said", false},
        {"«Cité", "»", false},
        {"Hello", "(aside)", true}, // opening marks stand apart
        {"Hello", "“quoted”", true},
        {"Hello", "- a dash", true},
        {"Hello.", "\u0301", true}, // a lone combining mark is no space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QEL::needsUtteranceSeparator(c.earlier, c.text), c.separated)
            << '"' << c.earlier << "\" then \"" << c.text << '"';
        // The history joins a recording's utterances as they were inserted.
        EXPECT_EQ(QEL::joinedUtterances(c.earlier, c.text), std::string(c.earlier) + (c.separated ? " " : "") + c.text);
    }
}

TEST(UtteranceSpacing, ARecordingsUtterancesAreKeptApartInOneWindowOnly)
{
    QEL::UtteranceSpacing spacing;
    // As the pipeline inserts an utterance: spaced, and then typed there.
    const auto inserted = [&](std::string_view text, const InsertionPlace& place) {
        const std::string spaced = spacing.spaced(text, place);
        if (!text.empty())
            spacing.typed(text, place);
        return spaced;
    };
    const InsertionPlace editor{1, 10, {10, 100}};
    // The focus moves to a window inside the editor's application window, as
    // GTK moves it to a focus window of its own.
    const InsertionPlace editorsFocusWindow{1, 11, {10, 100}};
    const InsertionPlace mail{1, 20, {20, 200}};
    const InsertionPlace unknownWindow{1, std::nullopt, {}};

    EXPECT_EQ(inserted("Send the report to Dana.", editor), "Send the report to Dana.");
    EXPECT_EQ(inserted("Also remind her.", editorsFocusWindow), " Also remind her.");
    EXPECT_EQ(inserted(", please", editor), ", please");
    // Another window starts afresh; coming back continues where the
    // recording left that window.
    EXPECT_EQ(inserted("Hi Dana", mail), "Hi Dana");
    EXPECT_EQ(inserted("Thanks", editor), " Thanks");
    EXPECT_EQ(inserted("see you", mail), " see you");
    // A voice command's line break needs none after it, its mark one.
    spacing.typed("\n", editor);
    EXPECT_EQ(inserted("Next line", editor), "Next line");
    spacing.typed(".", editor);
    EXPECT_EQ(inserted("More", editor), " More");
    // After a command that leaves the text unknown (a deletion, an undo), too.
    spacing.typed("", editor);
    EXPECT_EQ(inserted("Again", editor), "Again");
    // An empty text changes nothing.
    EXPECT_EQ(inserted("", editor), "");
    EXPECT_EQ(inserted("still", editor), " still");
    // A new recording starts afresh in every window.
    EXPECT_EQ(inserted("New recording", InsertionPlace{2, 10, {10, 100}}), "New recording");
    EXPECT_EQ(inserted("Dear Dana", InsertionPlace{2, 20, {20, 200}}), "Dear Dana");
    // The editor closes, and the server gives its number to a window of the
    // next program: that window has had nothing.
    EXPECT_EQ(inserted("Fresh", InsertionPlace{2, 10, {10, 300}}), "Fresh");
    // Where the window cannot be told, the recording's utterances still meet.
    EXPECT_EQ(inserted("One", unknownWindow), "One");
    EXPECT_EQ(inserted("two", unknownWindow), " two");
}
