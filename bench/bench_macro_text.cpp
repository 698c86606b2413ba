// Playing a macro: parsing grows in step with the text, also for steps without an argument, whose
// colon must not be looked for beyond the step's end.
#include <benchmark/benchmark.h>

#include "app/macro_text.h"

namespace {

// A macro of `steps` steps; every `argumentEvery`-th step has an argument (0: none, 1: all).
QString MacroOf(int steps, int argumentEvery)
{
    QString text;
    for (int i = 0; i < steps; ++i) {
        const bool withArgument = argumentEvery > 0 && i % argumentEvery == 0;
        text += FormatMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"),
                                withArgument ? QStringLiteral("\\\\server\\a %1.wav").arg(i) : QString());
    }
    return text;
}

void BM_ParseTwoFieldSteps(benchmark::State& state)
{
    const QString text = MacroOf(static_cast<int>(state.range(0)), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMacroText(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseTwoFieldSteps)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_ParseThreeFieldSteps(benchmark::State& state)
{
    const QString text = MacroOf(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMacroText(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseThreeFieldSteps)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// Two-field steps between three-field ones, as a recorded session has them.
void BM_ParseMixedSteps(benchmark::State& state)
{
    const QString text = MacroOf(static_cast<int>(state.range(0)), 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMacroText(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseMixedSteps)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

} // namespace
