// Searches in a template's text: 256 KB split at each space, split at each
// line break, one letter replaced everywhere by the filter and by the method
// with a count, and a tag looked for that is not there, in ASCII text
// (argument 0), composed text of other scripts (1) and text with decomposed
// accents (2). Times are of one rendering.
#include "Jinja/Template.h"

#include <benchmark/benchmark.h>

#include <string>

namespace QelBench {
namespace {

std::string sampleText(std::int64_t kind)
{
    const char* const lines[] = {
        "the quick brown fox jumps over the lazy dog and keeps on running\n",
        "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 \u4e16\u754c "
        "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 "
        "caf\u00e9 \u00fcber na\u00efve r\u00e9sum\u00e9\n",
        "cafe\u0301 u\u0308ber nai\u0308ve re\u0301sume\u0301 the quick brown fox\n",
    };
    std::string text;
    while (text.size() < (std::size_t(1) << 18))
        text += lines[kind];
    return text;
}

void render(benchmark::State& state, const char* source)
{
    const Jinja::Template compiled(source);
    const Jinja::Template::Context context{{"text", Jinja::Value(sampleText(state.range(0)))}};
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.render(context));
}

void BM_SplitAtSpaces(benchmark::State& state)
{
    render(state, "{{ text.split(' ') | length }}");
}
void BM_SplitAtLineBreaks(benchmark::State& state)
{
    render(state, "{{ text.split('\\n') | length }}");
}
void BM_ReplaceEveryLetter(benchmark::State& state)
{
    render(state, "{{ (text | replace('e', 'E')) == '' }}");
}
void BM_ReplaceEveryLetterCounted(benchmark::State& state)
{
    render(state, "{{ text.replace('e', 'E', 1000000) == '' }}");
}
void BM_LookForAbsentTag(benchmark::State& state)
{
    render(state, "{{ '</think>' in text }}");
}
// Runs of 40,000 characters whose boundaries depend on what comes before:
// regional indicators (a flag is each pair of them), Hangul leading jamo and
// men joined by U+200D (each run one character), searched for one of its
// pieces, which no character of the run is.
std::string joiningRun(std::int64_t kind)
{
    const char* const pieces[] = {"\U0001F1E6", "\u1100", "\U0001F468\u200D"};
    std::string text;
    for (int count = 0; count < 40000; ++count)
        text += pieces[kind];
    return text;
}

void searchJoiningRun(benchmark::State& state, const char* source)
{
    const char* const needles[] = {"\U0001F1E6", "\u1100", "\U0001F468"};
    const Jinja::Template compiled(source);
    const Jinja::Template::Context context{{"text", Jinja::Value(joiningRun(state.range(0)))},
                                           {"piece", Jinja::Value(needles[state.range(0)])}};
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.render(context));
}

void BM_LookInJoiningRun(benchmark::State& state)
{
    searchJoiningRun(state, "{{ piece in text }}");
}
void BM_SplitJoiningRun(benchmark::State& state)
{
    searchJoiningRun(state, "{{ text.split(piece) | length }}");
}
void BM_ReplaceInJoiningRun(benchmark::State& state)
{
    searchJoiningRun(state, "{{ (text | replace(piece, 'x')) == '' }}");
}
void BM_ReplaceInJoiningRunCounted(benchmark::State& state)
{
    searchJoiningRun(state, "{{ text.replace(piece, 'x', 1000000) == '' }}");
}
void BM_JoiningRunEnds(benchmark::State& state)
{
    searchJoiningRun(state, "{{ text.startswith(piece) or text.endswith(piece) }}");
}

// Korean text, whose syllables join their neighbours by context: split at a
// syllable found inside words, where only a segmentation tells where its
// characters start.
void BM_SplitKoreanTextAtASyllable(benchmark::State& state)
{
    const Jinja::Template compiled("{{ text.split('\uC138') | length }}");
    std::string text;
    while (text.size() < (std::size_t(1) << 18))
        text += "\uC548\uB155\uD558\uC138\uC694 \uC138\uACC4, \uD55C\uAD6D\uC5B4 "
                "\uBB38\uC7A5\uC785\uB2C8\uB2E4 \U0001F44D\U0001F3FD \U0001F1F0\U0001F1F7\n";
    const Jinja::Template::Context context{{"text", Jinja::Value(text)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.render(context));
}
BENCHMARK(BM_SplitAtSpaces)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAtLineBreaks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceEveryLetter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceEveryLetterCounted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookForAbsentTag)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitKoreanTextAtASyllable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookInJoiningRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitJoiningRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceInJoiningRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceInJoiningRunCounted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoiningRunEnds)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace QelBench
