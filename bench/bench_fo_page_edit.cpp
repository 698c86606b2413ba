// A parameter edit on an Fo-method page with the Fo page's "All" box checked, on ten minutes of
// speech: the edited value is stored, the sound's settings record takes it (as the page's settings
// refresh does) and the Fo of the shown screen (10 s over 1600 columns, the analysis pane's column
// pass) is computed again. That is the work between the last edit and the repainted curve; it should
// stay under 100 ms per edit.
#include <benchmark/benchmark.h>

#include "analysis/fo_preview.h"
#include "bench/bench_speech.h"
#include "display/screen_columns.h"

namespace {

constexpr int kColumns = 1600;
constexpr double kScreenSeconds = 10.0;

// The edit each method's page makes: a parameter of its own moved by one step and back.
void EditParameter(CAudioBuffer& b, int method, bool odd)
{
    switch (method) {
    case 1:
        b.AmdfClipping = BoundFoPageValue(odd ? 31 : 30, kAmdfClippingBounds);
        break;
    case 3:
        b.AutoLength = BoundFoPageValue(odd ? 41 : 40, kAutoLengthBounds);
        break;
    default:
        StoreFZeroMin(b, odd ? 61 : 60);
        break;
    }
}

void BM_FoPageEditRecomputesScreen(benchmark::State& state)
{
    CAudioBuffer* b = bench::LoadedSpeech();
    if (!b) {
        state.SkipWithError("the speech file could not be made (espeak-ng and sox are needed)");
        return;
    }
    const int method = int(state.range(0));
    TRACKINGSELECTION r;
    b->GetAnalysisParams(r);
    r.LogNbPointProcess = 10;
    r.ProcessMultFactor = 18;
    r.FZeroTracking = method;
    b->SetAnalysisParams(r, 0);
    b->AutoType = 3;
    b->m_trackingSelections.clear();
    const uint32_t begin = b->m_nValidFrames / 2;
    const uint32_t end = begin + uint32_t(kScreenSeconds * b->m_nSampleRate);
    CAudioBufferColumnAnalysis analysis(*b);
    CScreenColumns columns;
    if (!columns.Allocate(kColumns + 1)) {
        state.SkipWithError("no memory for the columns");
        return;
    }
    bool odd = false;
    int computed = 0;
    for (auto _ : state) {
        odd = !odd;
        EditParameter(*b, method, odd);
        b->GetAnalysisParams(b->m_currentSettings);
        b->GetAnalysisParams(b->m_globalSettings);
        computed = ComputeScreenColumns(analysis, ColumnPassRequest{begin, end, kColumns}, columns);
        benchmark::DoNotOptimize(columns[kColumns / 2].ColumnFZero);
    }
    int voiced = 0;
    for (int c = 1; c < computed; ++c)
        voiced += columns[size_t(c)].ColumnFZero > 0;
    state.counters["columns"] = computed;
    state.counters["voiced"] = voiced;
}

} // namespace

// Methods: 1 AMDF, 3 autocorrelation, 6 cepstrum.
BENCHMARK(BM_FoPageEditRecomputesScreen)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
