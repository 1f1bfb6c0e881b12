#include "Jinja/JinjaError.h"
#include "Jinja/RenderTesting.h"
#include "Jinja/Runtime/WorkBudget.h"
#include "Jinja/Template.h"
#include "Support/ChildMemory.h"

#include <gtest/gtest.h>

#include <new>

using Jinja::Value;
using JinjaTesting::rendered;

namespace {

const std::string spent = "error: Runtime error: Template rendering exceeded its work limit";

// A list of 2^10 references to one text of a megabyte, and another to two
// equal lists of 100,000 numbers: each costs a step and a thousand elements to
// make.
const std::string megabyteTexts = "{% set ns = namespace(l=['x' * 1000000]) %}"
                                  "{% for i in range(10) %}{% set ns.l = ns.l + ns.l %}{% endfor %}";
const std::string numberLists = "{% set ns = namespace(l=[range(100000), range(100000)]) %}"
                                "{% for i in range(9) %}{% set ns.l = ns.l + ns.l %}{% endfor %}";

} // namespace

// Each template reads one large value again and again, a step at a time, or
// makes many values in one step: charged a unit a step, they ran for minutes
// to hours under the budget, or took gigabytes.
TEST(WorkBudget, AStepIsChargedWhatItReadsAndMakes)
{
    const std::string loop = "{% set b = 'x' * 1000000 %}{% set l = range(100000) %}"
                             "{% for i in range(1000000) %}";
    const std::string texts[] = {
        loop + "{% if b|length %}{% endif %}{% endfor %}",
        loop + "{% set r = l|reject('number')|list %}{% endfor %}",
        loop + "{% if -1 in l %}{% endif %}{% endfor %}",
        loop + "{% if 'y' in b %}{% endif %}{% endfor %}",
        loop + "{% if [-1]|select('in', l) %}{% endif %}{% endfor %}",
        loop + "{% if b.startswith('y') or b.split('y') or b.strip() %}{% endif %}{% endfor %}",
        loop + "{% if b[0] and b[1:2] and b|first and b|wordcount %}{% endif %}{% endfor %}",
        loop + "{% for c in b %}{% break %}{% endfor %}{% endfor %}",
        loop + "{% if b < b ~ 'y' and b == b ~ '' %}{% endif %}{% endfor %}",
        loop + "{% if [l] == [l + []] %}{% endif %}{% endfor %}",
        megabyteTexts + "{{ ns.l|sort(case_sensitive=true)|length }}",
        megabyteTexts + "{{ ns.l|max(case_sensitive=true)|length }}",
        megabyteTexts + "{{ ns.l|tojson|length }}",
        megabyteTexts + "{{ ns.l|unique|length }}",
        numberLists + "{{ ns.l|unique(case_sensitive=true)|length }}",
        numberLists + "{{ ns.l|tojson|length }}",
        // Made before they are wrapped: ten million arrays, a gigabyte of text.
        "{{ [1]|slice(10000000)|length }}",
        megabyteTexts + "{{ ns.l|join|length }}",
    };
    // Copying a shared object to change it reads all of it.
    Jinja::Object entries;
    for (int index = 0; index < 100'000; ++index)
        entries.set(Jinja::String(std::to_string(index)), Value(index));
    const Jinja::Template::Context context{{"o", Value(std::move(entries))}};
    const std::string copies = "{% for i in range(1000000) %}{% set d = o %}{% set d.k = i %}{% endfor %}";

    for (const std::string& text : texts) {
        // A tenth of a rendering's budget, so that each ends fast.
        const Jinja::WorkBudget budget(1'000'000);
        EXPECT_EQ(rendered(text), spent) << text;
    }
    const Jinja::WorkBudget budget(1'000'000);
    EXPECT_EQ(rendered(copies, context), spent);
}

// Looking up a large value's kind, size, ends or members, or handing it on,
// reads nothing of the rest of it: ten thousand such looks at a list of
// 100,000 numbers and a text of a megabyte fit the budget many times over.
TEST(WorkBudget, LookingAtALargeValueWithoutGoingThroughItCostsAStep)
{
    Jinja::Object entries;
    for (int index = 0; index < 100'000; ++index)
        entries.set(Jinja::String(std::to_string(index)), Value(index));
    const Jinja::Template::Context context{{"d", Value(std::move(entries))}};
    EXPECT_EQ(
        rendered("{% set l = range(100000) %}{% set b = 'x' * 1000000 %}{% set n = namespace(c=0) %}"
                 "{% for i in range(10000) %}"
                 "{% if l|length and l|first == 0 and l|last and l|list and l|default(1) and l is iterable "
                 "and b is string and b|attr('k') is undefined and d['7'] == 7 and d.get('7') "
                 "and '7' in d and l[5] and namespace(m=l).m %}{% set n.c = n.c + 1 %}{% endif %}{% endfor %}{{ n.c }}",
                 context),
        "10000");
}

// Each makes a fresh text of ten megabytes for every reference to one such
// text in a list: charged an element apiece, 256 references took 2.5 GB.
TEST(WorkBudget, AStepIsChargedTheTextsItMakesAsItMakesThem)
{
    const std::string references = "{% set ns = namespace(l=['x' * 10000000]) %}"
                                   "{% for i in range(8) %}{% set ns.l = ns.l + ns.l %}{% endfor %}";
    const std::string texts[] = {
        references + "{{ ns.l|sort|length }}",
        references + "{{ ns.l|map('lower')|list|length }}",
        references + "{{ ns.l|map('upper')|list|length }}",
        references + "{{ ns.l|map('trim')|list|length }}",
    };
    for (const std::string& text : texts) {
        const TestSupport::ChildMemory child =
            TestSupport::runInChildWatchingMemory(200 << 20, [&] { return rendered(text) == spent ? 0 : 1; });
        EXPECT_FALSE(child.stoppedAtLimit) << text;
        EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << text;
        EXPECT_LT(child.peakGrowthBytes, std::size_t(200) << 20) << text;
    }
}

TEST(WorkBudget, MemoryRunningOutFailsTheRenderingAtItsTag)
{
    const Value exhausted(
        Jinja::Function([](std::span<const Value>, const Jinja::KeywordArguments&,
                           const std::shared_ptr<Jinja::Environment>&) -> Value { throw std::bad_alloc(); }));
    try {
        Jinja::Template("line\n  {{ f() }}").render({{"f", exhausted}});
        FAIL() << "rendered";
    } catch (const Jinja::JinjaError& error) {
        EXPECT_EQ(error.kind(), Jinja::JinjaError::Kind::runtime);
        EXPECT_STREQ(error.what(), "Runtime error: Template rendering ran out of memory");
        EXPECT_EQ(error.line(), 2);
        EXPECT_EQ(error.column(), 3);
    }
}

// Each did far more work than it read or made, and ran for minutes within
// the budget: a search comparing the whole pattern at each place of the text,
// a trim looking each code point of the text up among a million characters,
// urlize cutting the word into characters again for each mark at its end, a
// counted replacement searching what it had just put in, a sort by a million
// names sorting once for each, and a key of a megabyte compared whole at each
// look-up at the cost of a step. Each now ends at the real budget, with its
// result or once its work reaches the limit.
TEST(WorkBudget, EveryStepDoesNoMoreWorkThanItIsCharged)
{
    // One object of 100,000 keys, listed 10,000 times.
    Jinja::Object keys;
    for (int index = 0; index < 100'000; ++index)
        keys.set(Jinja::String(std::to_string(index)), Value(index));
    // Two objects with one key of a megabyte each, the first listed a
    // million times, and the key as a text of its own.
    const std::string megabyte(1'000'000, 'x');
    Jinja::Object oneKey, sameKey;
    oneKey.set(Jinja::String(megabyte), Value(1));
    sameKey.set(Jinja::String(megabyte), Value(1));
    const Jinja::Template::Context context{{"wide", Value(Jinja::Array(10'000, Value(std::move(keys))))},
                                           {"keyed", Value(Jinja::Array(1'000'000, Value(std::move(oneKey))))},
                                           {"other", Value(std::move(sameKey))},
                                           {"k", Value(megabyte)}};
    const std::string search = "{% set t = 'a' * 2000000 %}{% set p = 'a' * 1000000 + 'b' %}";
    const std::string halves = "{% set ns = namespace(l=[{'a': 1}, {'a': 0}]) %}"
                               "{% for i in range(9) %}{% set ns.l = ns.l + ns.l %}{% endfor %}";
    const std::string million = "{% for i in range(1000000) %}";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {search + "{{ p in t }}", "false"},
        {search + "{{ t.split(p) | length }}", "1"},
        {search + "{{ t | replace(p, 'x') | length }}", "2000000"},
        {"{{ ('a' * 200000) | trim('x' * 200000) | length }}", "200000"},
        {"{{ ('a' + '.' * 200000) | urlize | length }}", "200001"},
        {"{% set o = '\u00E9' * 10000 %}{{ o.replace(o, o + 'b', 10000000) | length }}", "10001"},
        {halves + "{{ ns.l | sort(attribute='a,' * 1000000) | map(attribute='a') | join }}",
         std::string(512, '0') + std::string(512, '1')},
        {"{{ wide | sort(attribute=range(100000) | join(',')) | length }}", spent},
        {million + "{% if keyed[0][k] %}{% endif %}{% endfor %}", spent},
        {"{{ keyed | map(attribute=k) | list | length }}", spent},
        {million + "{% if keyed[0] == other %}{% endif %}{% endfor %}", spent},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(rendered(text, context), expected) << text.substr(0, 120);
}
