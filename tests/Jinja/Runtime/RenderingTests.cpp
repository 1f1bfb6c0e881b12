#include "Jinja/RenderTesting.h"
#include "Jinja/Runtime/Limits.h"
#include "Jinja/Runtime/WorkBudget.h"
#include "Jinja/Template.h"

#include <gtest/gtest.h>

using Jinja::Template;
using Jinja::Value;
using JinjaTesting::rendered;

TEST(Rendering, GlobalsHideContextEntriesAndAGivenEnvironmentKeepsThem)
{
    EXPECT_EQ(rendered("{{ range(2) }}{{ x }}", {{"range", Value("mine")}, {"x", Value(1)}}), "[0, 1]1");
    const auto environment = Jinja::Environment::make();
    environment->set("y", Value("from environment"));
    EXPECT_EQ(Template("{{ x }} {{ y }}{% set z = 1 %}").render({{"x", Value(1)}}, environment), "1 from environment");
    EXPECT_EQ(environment->variables().at("x"), Value(1));
    EXPECT_FALSE(environment->variables().contains("z"));
}

TEST(Rendering, OutputStopsAtTheStringBound)
{
    const Template::Context context{{"text", Value(std::string(Jinja::maximumStringBytes / 2 + 1, 'a'))}};
    EXPECT_EQ(rendered("{% for x in range(2) %}{{ text }}{% endfor %}", context),
              "error: Runtime error: Result too large");
}

TEST(Rendering, ARenderingEndsOnceItHasSpentItsWork)
{
    const std::string spent = "error: Runtime error: Template rendering exceeded its work limit";
    // Ten billion loop items.
    EXPECT_EQ(rendered("{% for a in range(100000) %}{% for b in range(100000) %}{% endfor %}{% endfor %}"), spent);

    // Within a smaller budget, every kind of work counts: evaluation steps
    // (two to the fortieth macro calls), the texts and elements steps make,
    // and loop items.
    const std::string texts[] = {
        "{% macro f(n) %}{% if n %}{{ f(n - 1) }}{{ f(n - 1) }}{% endif %}{% endmacro %}{{ f(40) }}",
        "{% for a in range(1000) %}{% set t = 'x' * 1000000 %}{% endfor %}",
        "{% for a in range(1000) %}{% set t = range(30000) %}{% endfor %}",
        "{% for a in 'x' * 100000 %}{% endfor %}",
    };
    for (const std::string& text : texts) {
        // Each its own: a spent budget leaves nothing for a rendering after it.
        const Jinja::WorkBudget budget(100'000);
        EXPECT_EQ(rendered(text), spent) << text;
    }
}

TEST(Rendering, ErrorsQuoteAtMostAFewHundredBytesOfAValue)
{
    std::string numbers = "[0";
    for (int number = 1; numbers.size() < 300; ++number)
        numbers += ", " + std::to_string(number);
    std::string e149;
    for (int index = 0; index < 149; ++index)
        e149 += "\u00e9";
    const std::pair<std::string, std::string> cases[] = {
        {"{{ 'x' * 100000000 - 1 }}", "Cannot subtract non-numeric values (" + std::string(300, 'x') + "\u2026 and 1)"},
        {"{{ range(1000000) - 1 }}", "Cannot subtract non-numeric values (" + numbers.substr(0, 300) + "\u2026 and 1)"},
        // Cut where a character starts, never inside one.
        {"{{ 'x' ~ '\u00e9' * 1000 < 1 }}", "Cannot compare values of different types (x" + e149 + "\u2026 and 1)"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(rendered(text), "error: Runtime error: " + message) << text;
}

// A caller kept in a namespace holds the scope that holds the namespace; the
// rendering empties its scopes at the end, so nothing it made outlives it.
TEST(Rendering, ScopesHeldInCyclesAreReleasedWhenTheRenderingEnds)
{
    const std::string texts[] = {
        "{% set ns = namespace() %}{% macro m() %}{% set ns.c = caller %}{% endmacro %}"
        "{% call m() %}{{ marker }}{% endcall %}",
        "{% set ns = namespace(c=cycler(marker)) %}{% macro m() %}{% set ns.k = caller %}{{ marker() }}"
        "{% endmacro %}{% call m() %}{% endcall %}{{ 1 // 0 }}",
    };
    for (const std::string& text : texts) {
        // The marker function lives as long as anything the rendering made holds it.
        auto sentinel = std::make_shared<int>(0);
        {
            const Template::Context context{
                {"marker",
                 Value(Jinja::Function([sentinel](std::span<const Value>, const Jinja::KeywordArguments&,
                                                  const std::shared_ptr<Jinja::Environment>&) { return Value(); }))}};
            rendered(text, context);
        }
        EXPECT_EQ(sentinel.use_count(), 1) << text;
    }
}
