#include "Jinja/RenderTesting.h"
#include "Support/RepeatedText.h"

#include <gtest/gtest.h>

#include <string>

using Jinja::Value;
using JinjaTesting::RenderCase;
using TestSupport::repeated;

// Runs of 40,000 characters that join by what comes before them, searched by
// every operation that searches text: each ends at once, where asking about
// each candidate place on its own took minutes.
TEST(TextSearches, RunsOfJoiningCharactersAreSearchedInOnePass)
{
    const std::size_t run = 40000;
    // A run of regional indicators: pairs of them, each one flag. A run of
    // leading jamo, and one of men joined by U+200D, are each one character.
    const Jinja::Template::Context context{
        {"flags", Value(repeated("\U0001F1E6", run))},
        {"jamo", Value(repeated("\u1100", run) + " \u1100!")},
        {"men", Value(repeated("\U0001F468\u200D", run))},
    };
    const RenderCase cases[] = {
        {"{{ '\U0001F1E6' in flags }} {{ '\U0001F1E6' in (flags ~ '\U0001F1E6') }}", "false true"},
        {"{{ flags.split('\U0001F1E6\U0001F1E6') | length }}", "20001"},
        {"{{ flags.startswith('\U0001F1E6') }} {{ flags.endswith('\U0001F1E6') }}", "false false"},
        {"{{ (flags ~ '\U0001F1E6').endswith('\U0001F1E6') }}", "true"},
        {"{{ (flags ~ '\U0001F1E6').endswith('\U0001F1E6\U0001F1E6') }}", "false"},
        {"{{ jamo.split('\u1100') | length }} {{ jamo.split('\u1100') | last }}", "2 !"},
        {"{{ jamo.startswith('\u1100') }}", "false"},
        {"{{ (men ~ ' \U0001F468') | replace('\U0001F468', 'M') == men ~ ' M' }}", "true"},
        {"{{ (men ~ ' \U0001F468').replace('\U0001F468', 'M', 5) == men ~ ' M' }}", "true"},
    };
    JinjaTesting::expectRenders(cases, context);
}

// A decomposed "é" before a Hangul vowel jamo is composed as one piece with
// it, though the two are characters of their own that do not combine: each
// is found, and the text is cut at each.
TEST(TextSearches, CharactersComposedTogetherWithoutCombiningAreEachFound)
{
    const Jinja::Template::Context context{{"t", Value("e\u0301\u1161")}};
    const RenderCase cases[] = {
        {"{{ '\u1161' in t }} {{ '\u00E9' in t }} {{ 'e' in t }}", "true true false"},
        {"{{ t.split('\u1161') }} {{ t.split('\u00E9') | length }}", "['e\u0301', ''] 2"},
        {"{{ t | replace('\u1161', 'a') }} {{ t.replace('\u00E9', 'e', 1) }}", "e\u0301a e\u1161"},
        {"{{ t.startswith('\u00E9') }} {{ t.endswith('\u1161') }}", "true true"},
    };
    JinjaTesting::expectRenders(cases, context);
}
